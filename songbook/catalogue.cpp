#include "songbook/catalogue.h"

#include <iterator>

namespace velmora::songbook {
namespace {

// Each transcribed song carries the numbered notation it was taken from: "1=O" names the key
// that sounds do, a ' raises a note by an octave and a , lowers it, and | marks where the
// score puts a blank (the melody's breath points).
constexpr SongEntry kSongs[] = {
    {1, "小星星", "小星星",
     "OOSSTTS RRQQPPO\r\n"
     "SSRRQQP SSRRQQP\r\n"
     "OOSSTTS RRQQPPO"},
    {2, "同桌的你", "同桌的你",
     // 1=H: 5 5 5 5 3 4 5 7 | 6 6 6 6 4 6 5
     //      5 5 5 5 7 6 5 4 | 4 4 4 4 3 2 1
     //      5 5 5 3 4 5 7 | 6 6 6 6 4 6 5
     //      5 5 5 5 7 6 5 4 | 4 4 4 4 3 2 1
     //      1' 1' 1' 1' 5 6 1' 1' 3' | 2' 2' 2' 2' 1' 7 6
     //      7 7 7 7 7 1' 2' 5 | 7 7 1' 2' 1' 7 1'
     "LLLLJKLN MMMMKML\r\n"
     "LLLLNMLK KKKKJIH\r\n"
     "LLLJKLN MMMMKML\r\n"
     "LLLLNMLK KKKKJIH\r\n"
     "OOOOLMOOQ PPPPONM\r\n"
     "NNNNNOPL NNOPONO"},
    {3, "世上只有妈妈好", "世上只有妈妈好",
     // 1=H: 6 5 3 5 1' 6 5 6 | 3 5 6 5 3 1 6, 5, 3 2
     //      2 3 5 5 6 3 2 1 | 5 5 3 2 1 6, 1 5,
     "MLJLOMLM JLMLJHFEJI\r\n"
     "IJLLMJIH LLJIHFHE"},
    {4, "生日快乐", "生日快乐",
     "EEFEHG EEFEIH\r\n"
     "EELJHGF KKJHIH\r\n"
     "\r\n"
     "LLMLON LLMLPO\r\n"
     "LLSQONM RRQOPO\r\n"
     "\r\n"
     "SSTSVU SSTSWV\r\n"
     "SSZXVUT YYXVWV"},
    {5, "一闪一闪亮菁菁", "一闪一闪亮菁菁",
     "括号里面的一起按\r\n"
     "(AH)(AH)(EL)(EL)(CM)(CM)(EL)\r\n"
     "(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)\r\n"
     "(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)\r\n"
     "(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)\r\n"
     "(AH)(AH)(EL)(EL)(CM)(CM)(EL)\r\n"
     "(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)"},
    {6, "两只老虎", "两只老虎",
     "ABCA ABCA\r\n"
     "CDE CDE\r\n"
     "EFED CA\r\n"
     "EFED CA\r\n"
     "BEA BEA"},
    {7, "月亮代表我的心", "月亮代表我的心",
     // 1=O: 5, 1 3 5 1 7, 3 5 | 5 6 7 1' 6 5
     //      3 2 1 1 1 | 3 2 1 1 1
     //      2 3 2 1 6, 3 2
     //      5, 1 3 5 1 7, 3 5 | 5 6 7 1' 6 5
     //      3 2 1 1 1 | 3 2 1 1 1
     //      2 3 2 1 6, 7, 1 2 1
     //      5 3 2 1 5 7, | 6, 7, 6, 7, 6, 5, 3 | 5 3 2 1 5 7, | 6, 7, 1 1 1 2 3 2
     //      5, 1 3 5 1 7, 3 5 | 5 6 7 1' 6 5
     //      3 2 1 1 1 | 3 2 1 1 1
     //      2 3 2 1 6, 7, 1 2 1
     "LOQSONQS STUVTS\r\n"
     "QPOOO QPOOO\r\n"
     "PQPOMQP\r\n"
     "LOQSONQS STUVTS\r\n"
     "QPOOO QPOOO\r\n"
     "PQPOMNOPO\r\n"
     "SQPOSN MNMNMLQ SQPOSN MNOOOPQP\r\n"
     "LOQSONQS STUVTS\r\n"
     "QPOOO QPOOO\r\n"
     "PQPOMNOPO"},
    {8, "童话", "童话",
     // 1=O: 5, 1 7, 1 5, | 5, 1 7, 1 5,
     //      5, 1 7, 1 | 1 1 6, 6, 5,
     //      5, 1 7, 1 5, | 5, 3 2 2 1
     //      5, 1 7, 1 6, | 6, 6, 1 6 5
     //
     //      2 2 4 4 3 3 | 3 2 7, 2 1 1 7, 1
     //      1 7, 1 4 | 5, 5 4 3 2
     //      2 2 4 4 3 3 | 3 3 7 7 6 7 1' | 1' 2 1 6 6 6 5 5 5
     //
     //      5 5 4 3 3 4 3 | 3 4 3 4 3 2 1
     //      1 3 5 6 | 6 6 5 2 2 4 3
     //      1 3 5 6 | 6 6 5 2 2 4 3 4 3 2 1 | 2 3 6, 6, 1 1 7, 1
     "LONOL LONOL\r\n"
     "LONO OOMML\r\n"
     "LONOL LQPPO\r\n"
     "LONOM MMOTS\r\n"
     "\r\n"
     "PPRRQQ QPNPOONO\r\n"
     "ONOR LSRQP\r\n"
     "PPRRQQ QQUUTUV VPOTTTSSS\r\n"
     "\r\n"
     "SSRQQRQ QRQRQPO\r\n"
     "OQST TTSPPRQ\r\n"
     "OQST TTSPPRQRQPO PQMMOONO"},
    {9, "菊花台", "菊花台",
     // 1=H: 3 3 2 3 | 3 5 3 2 3
     //      1 1 2 3 5 3 | 2 1 2
     //      3 5 3 6 5 | 6 5 5 3 5
     //      5 3 2 3 5 3 2 2 2 1 2
     //      3 3 2 3 | 3 5 3 2 3
     //      1 1 2 3 5 3 | 2 1 2
     //      3 5 3 6 5 | 6 5 5 3 5
     //      3 2 3 5 3 2 2 1
     //
     //      1 2 3 3 5 6 | 3' 2' 1' 1' 6 5 | 6 5 3 2 1 | 6, 1 2 2 1 3 2
     //      1 2 3 3 5 6 | 3' 2' 1' 1' 2' 2' 1' | 5, 5, 3 7, 1 | 1 2 3 2 1
     "JJIJ JLJIJ\r\n"
     "HHIJLJ IHI\r\n"
     "JLJML MLLJL\r\n"
     "LJIJLJIIIHI\r\n"
     "JJIJ JLJIJ\r\n"
     "HHIJLJ IHI\r\n"
     "JLJML MLLJL\r\n"
     "JIJLJIIH\r\n"
     "\r\n"
     "HIJJLM QPOOML MLJIH FHIIHJI\r\n"
     "HIJJLM QPOOPPO EEJGH HIJIH "},
    {10, "心语心愿", "心语心愿",
     // Not transcribed yet. No song of this title turns up anywhere; it is almost surely the
     // 1999 film song 星语心愿 by the same singer. Its melody is known: two machine readings of
     // two printed sheets agree line for line (Francium-223/jianpu-db, scores/星语心愿_2.txt,
     // commit 1100c527d6412acd7039e7a2df4aa2b3f68dc8f0, and scores/星语心愿.txt, commit
     // a57ded6c3fd343441534d483f618f006678c76d1), a game-instrument arrangement (arrangement
     // 189288 of Whitewind0987/sky-music-play-lite) repeats one of their lines, and their range,
     // 3 to 3', is the row's Q to X. The count is what fails.
     // The row's layout, five lines with four blanks, is that of the second verse and the
     // chorus set as couplets ('心痛得无法呼吸' to '那里是否有尽头'), but those have 71
     // syllables, not 69; the sheets give every syllable a note of its own, four lyrics pages
     // agree on the words (one repeats 在哪头, which adds three), and no run of whole lines or
     // phrases has 69 (the nearest have 70, 71 and 72). A 69 would have to start or end inside
     // a phrase, as in '得无法呼吸' or '那里是否有'.
     ""},
    {11, "痴心绝对", "痴心绝对",
     // Source: POP909 652 melody track, one note per syllable of the chorus as first sung,
     // twice over ("明知道让你离开他的世界不可能会" to "真正爱你的人独自守着伤悲"); sure.
     // The second time the track holds 那一 of "直到那一天" as one note; the score keeps it so.
     // 1=O: 1 2 3 3 3 4 3 2 2 1 2 2 5 2 1 | 7, 1 1 1 3 3 1 1 6, 7, 7, 3 7, 6,
     //      5, 6, 6, 6, 4 4 3 5 1 | 6, 5, 6, 6, 6, 4 4 1 1 6, 2 1
     //      1 2 3 3 3 4 3 2 2 1 2 2 5 2 1 | 7, 1 1 1 3 3 1 1 6, 7, 7, 3 7, 6,
     //      5, 6, 6, 4 4 3 5 1 | 6, 5, 6, 6, 6, 4 4 1 1 1 7, 1
     "OPQQQRQPPOPPSPO NOOOQQOOMNNQNM\r\n"
     "LMMMRRQSO MLMMMRROOMPO\r\n"
     "OPQQQRQPPOPPSPO NOOOQQOOMNNQNM\r\n"
     "LMMRRQSO MLMMMRROOONO"},
    {12, "会呼吸的痛", "会呼吸的痛",
     // Source: POP909 112 melody track, one note per syllable of the closing section
     // ("我发誓不再说谎了" to "能重来那就好了"), the only stretch with the row's count and
     // range; sure of the notes. Starting one line earlier, at "想见不能见最痛", gives the same
     // notes, since that line and "你回来那就好了" are sung alike.
     // 1=O: 5 6 1' 6 3' 3' 6 2' | 2' 2' 1' 7 1' 2' 3' 2' 5 1'
     //      1' 7 6 7 1' 4 4 1' 1' 2' 1' 5 5 | 5 4' 3' 2' 3'
     //      5 6 1' 6 3' 3' 6 2' | 2' 2' 1' 7 1' 2' 3' 2' 5 1'
     //      1' 7 6 7 1' 4 4 1' 1' 2' 1' 5 5 5 6 7 1' 1' 7 1' | 5 6 7 1' 1' 7 1'
     "STVTXXTW WWVUVWXWSV\r\n"
     "VUTUVRRVVWVSS SYXWX\r\n"
     "STVTXXTW WWVUVWXWSV\r\n"
     "VUTUVRRVVWVSSSTUVVUV STUVVUV "},
    {13, "千千阙歌", "千千阙歌",
     // The first verse and chorus, one note per syllable. Read from a game-instrument
     // arrangement (which folds the verse's second halves, the bridge and the chorus an octave
     // down) and a machine-read numbered sheet; the two agree on every note but repeated notes
     // on one syllable and the arrangement's passing note inside 艳阳 and 漫长, and the sheet's
     // octaves are the ones that span the row. Fairly sure; least so of the "Ah" before the last
     // line (its first note: 3' in the arrangement, kept, 2' in the sheet).
     // Sources: arrangement 261936 of Whitewind0987/sky-music-play-lite,
     // public/builtin-scores/scores/261936.txt, commit 864b81ac6a8ecc86d69b7ef37df5712a9e03828f;
     // Francium-223/jianpu-db, scores/千千阙歌.txt,
     // commit a28e5608750514855e30f0e3e87a73999446f5eb.
     // 1=H: 1 1 2 3 | 5 6 1' 7 7 7 5 3
     //      2 2 2 3 4 | 6 1' 3' 2' 2' 7 5
     //      1 1 2 3 | 5 6 1' 7 7 7 5 3
     //      2 2 2 3 4 | 6 1' 3' 2' 2' 2' 7 5
     //      6 5 6 | 5 6 7 7 6 7
     //      2' 2' 2' 2' 7 1' 2' 3'
     //      3' 3' 2' 2' | 2' 1' 3' 7 5 6
     //      5 6 1' 2' | 3' 3' 2' 3' | 3' 2' 1' 2' 1' 6 6
     //      5 6 1' 2' | 3' 3' 2' 3' | 3' 5' 6' 5' 3' 3'
     //      3' 3' 2' 2' | 1' 2' 1' 6 | 3' 3' 4' 3' | 2' 1' 2' 3' 3'
     //      3' | 2' 1' 2' 1' 6 1' 1'
     "HHIJ LMONNNLJ\r\n"
     "IIIJK MOQPPNL\r\n"
     "HHIJ LMONNNLJ\r\n"
     "IIIJK MOQPPPNL\r\n"
     "MLM LMNNMN\r\n"
     "PPPPNOPQ\r\n"
     "QQPP POQNLM\r\n"
     "LMOP QQPQ QPOPOMM\r\n"
     "LMOP QQPQ QSTSQQ\r\n"
     "QQPP OPOM QQRQ POPQQ\r\n"
     "Q POPOMOO "},
    {14, "北京欢迎你", "北京欢迎你",
     // Not transcribed yet. Two machine-read numbered sheets (Francium-223/jianpu-db,
     // scores/北京欢迎你.txt, commit 758fca199175df363c1f9c901237104ddce37b67, and
     // scores/北京欢迎你_2.txt, commit 56efa87985a6d4cc1fbcb70e2630e5867e44134e) agree with one
     // arranger's two game-instrument sheets (arrangements 142760 and 177160 of
     // Whitewind0987/sky-music-play-lite) on the verse and on the chorus's first words, 北京欢迎你
     // 3 5 1' 5 6. Of the lyrics' runs with the row's 96 syllables, one keeps whole lines: the
     // last verse line '画意诗情带笑意 只为等待你' and the two choruses after it; the others
     // stop at the chorus's first words, short of the top key, or start or end inside a line.
     // Its notes are what is missing. The second sheet parts from the rest at 为你开天辟地
     // (6 6 5 3 5 5 for 6 5 3 3 5 5), the sheets give 流动中的魅力充满着朝气 ten notes each for
     // its eleven syllables, and not the same ten, and they have no words to show how the
     // second chorus, a syllable shorter in two lines (像音乐感动你, 有梦想谁都了不起), is sung;
     // the arrangements fold that part an octave down among fill.
     ""},
    {15, "青花瓷", "青花瓷",
     // 1=H: 5 5 3 | 2 3 6,
     //      2 3 | 5 3 2
     //      5 5 | 3 2 3 5,
     //      2 3 | 5 2 1
     //
     //      1 2 3 5 6 5 | 3 5 3 3 2 2
     //      1 2 3 2 1 | 2 2 1 6, 1
     //
     //      5 5 3 | 2 3 6,
     //      2 3 | 5 3 2
     //      5 5 | 3 2 3 5,
     //      2 3 | 5 2 1
     //      1 2 3 5 6 5 | 3 5 3 3 2 2 | 2 3 2 1 6, 1
     "LLJ IJF\r\n"
     "IJ LJI\r\n"
     "LL JIJE\r\n"
     "IJ LIH\r\n"
     "\r\n"
     "HIJLML JLJJII\r\n"
     "HIJIH IIHFH\r\n"
     "\r\n"
     "LLJ IJF\r\n"
     "IJ LJI\r\n"
     "LL JIJE\r\n"
     "IJ LIH\r\n"
     "HIJLML JLJJII IJIHFH"},
    {16, "夜曲", "夜曲",
     // Source: POP909 292 melody track (music-x-lab/POP909-Dataset, POP909/292/292.mid, commit
     // d83e6edba6872a704f5d3b8b32f5cb540088dae6), cut at the line times of the album's timed
     // lyrics: the first chorus's first half, '为你弹奏萧邦的夜曲' to '你埋葬的地方叫 幽冥', one
     // note per syllable, without the upbeat 为. Each chorus half has 55 syllables and spans la
     // to la; 54 in that range leave out one syllable at an end, and the upbeat is the one a
     // sheet prints before the chorus's first bar. The passing 7 between 叫 and 幽 is left out
     // (the second chorus sings 地方叫幽 as 2' 1' 7 1'). A game-instrument arrangement
     // (arrangement 234968 of Whitewind0987/sky-music-play-lite,
     // public/builtin-scores/scores/234968.txt, commit 864b81ac6a8ecc86d69b7ef37df5712a9e03828f)
     // plays the same notes an octave lower but 3' 7 for the 2' 1' of 样的. Sure of the notes;
     // the stretch is the likelier of two (the other keeps 为 and ends at 幽).
     // 1=H: 7 1' 1' 1' 1' 7 3' 3' | 6' 6' 6' 5' 4' 5' 1' 1'
     //      4' 4' 4' 5' 2' 1' 3' 2' | 2' 1' 7 1' 1' 7
     //      1' 1' 1' 1' | 7 3' 3' | 6' 6' 6' 5' 4' 5' 1' 1'
     //      4' 4' 4' 4' 3' 2' 1'
     //      1' 6
     "NOOOONQQ TTTSRSOO\r\n"
     "RRRSPOQP PONOON\r\n"
     "OOOO NQQ TTTSRSOO\r\n"
     "RRRRQPO\r\n"
     "OM"},
    {17, "暗香", "暗香",
     // The chorus and the first line's return, one note per syllable. Read from a game-instrument
     // arrangement (which folds notes above its range an octave down and leaves out the 5' of
     // 告) beside a machine-read numbered sheet that writes the chorus a fourth lower, in its own
     // key; transposed, the two agree but where the sheet splits 细语时 and 青草痕 into more
     // notes than syllables, and there the arrangement's notes are kept. Medium sure; the
     // stretch could also start a line earlier (香消在风起雨后) with the same figures.
     // Sources: arrangement 217992 of Whitewind0987/sky-music-play-lite,
     // public/builtin-scores/scores/217992.txt, commit 864b81ac6a8ecc86d69b7ef37df5712a9e03828f;
     // Francium-223/jianpu-db, scores/暗香.txt,
     // commit a28e5608750514855e30f0e3e87a73999446f5eb.
     // 1=H: 3' 4' 3' 5' 5 7 2' 1' 3' | 6 7 1' 6 7 1' 7
     //      3' 6 7 1' 6 7 1' 4' | 3' 7 1' 2' 7 1' 2' 3'
     //      6 7 1' 3' 4' 1' 1' | 2' 1' 6 7 6 7 1' 7
     //      3' 6 7 1' 6 7 1' 4' | 3' 7 1' 2' 7 1' 2' 3'
     //      6 7 1' 3' 4' 1' 1' | 2' 1' 7 3' 2' 1' 6 7
     //      3 4 3 7, 1 3 6 | 1' 7 5 3
     "QRQSLNPOQ MNOMNON\r\n"
     "QMNOMNOR QNOPNOPQ\r\n"
     "MNOQROO POMNMNON\r\n"
     "QMNOMNOR QNOPNOPQ\r\n"
     "MNOQROO PONQPOMN\r\n"
     "JKJGHJM ONLJ "},
    {18, "遇见", "遇见",
     // The closing repeat of the last line falls to the low sol, where the song comes to rest.
     // 1=H: 5 3 | 5 2 3 2 1 | 1 7, 6, 7, 1 7, 1 2 3
     //      5 3 5 2' 1' 7 1' | 1 7, 6, 7, 1 7, 1 2 1
     //      5 3 | 5 2 3 2 1 | 1 7, 6, 7, 1 7, 1 2 3
     //      5 3 5 2' 1' 7 1' | 1 7, 6, 7, 1 7, 1 2 1
     //
     //      5 6 7 1' 7 1' 7 6 5 6 5 | 1 2 3 4 3 4 5 1 2 3 3
     //      5 6 7 1' 7 1' 2' 1' 2' 3' 5 | 1 2 3 4 3 4 3 2 1 7, 1
     //
     //      5 6 7 1' 7 1' 7 6 5 6 5 | 1 2 3 4 3 4 5 1 2 3 3
     //      5 6 7 1' 7 1' 2' 1' 2' 3' 5 | 1 2 3 4 3 4 3 2 1 7, 1
     //      5 6 7 1' 7 1' 7 6 5 6 5 | 1 2 3 4 3 4 5 1 2 3 3
     //      5 6 7 1' 7 1' 2' 1' 2' 3' 5 | 1 2 3 4 | 3 4 3 2 1 7, 1
     //      3 4 3 2 1 5, 1
     "LJ LIJIH HGFGHGHIJ\r\n"
     "LJLPONO HGFGHGHIH\r\n"
     "LJ LIJIH HGFGHGHIJ\r\n"
     "LJLPONO HGFGHGHIH\r\n"
     "\r\n"
     "LMNONONMLML HIJKJKLHIJJ\r\n"
     "LMNONOPOPQL HIJKJKJIHGH\r\n"
     "\r\n"
     "LMNONONMLML HIJKJKLHIJJ\r\n"
     "LMNONOPOPQL HIJKJKJIHGH\r\n"
     "LMNONONMLML HIJKJKLHIJJ\r\n"
     "LMNONOPOPQL HIJK JKJIHGH\r\n"
     "JKJIHEH"},
    {19, "约定", "约定",
     // Source: POP909 717 melody track, one note per syllable of the first verse and chorus
     // ("远处的钟声回荡在雨里" to "不去计较公平不公平"). The track has nine notes for the ten
     // syllables of "是为祝福我们俩而举行", kept as they are; three short ornaments are left out
     // (on 往事, 很快 and 孤寂) and the held 了 of "才能忘了" is one note. Sure of the notes but
     // for 孤寂, where either of its last two notes could be the ornament.
     // 1=H: 5 1' 2' 3' 2' 1' 3' 2' 5 5 | 3 6 7 1' 7 6 1' 7 3 5
     //      6 5 5 4 5 1' | 4 3 2' 1' | 2' 3' 4' 3' 2' 1' 1' 6 2'
     //      5 1' 2' 3' 2' 1' 3' 2' 7 5 | 3 6 7 1' 7 6 1' 7 3 5
     //      6 5 5 4 5 1' 2' 3' 1' | 6 7 1' 6 1' 6' 5' 5'
     //
     //      2' 1' 5' 3' 3' 2' 1' 7 1' 6 | 3 6
     //      1' 2' 1' 6' 4' 4' 3' 4' 6 7 1' 2'
     //      3' 4' 5' 5' 5' 6' 1' | 5' 7 2' 1' | 2' 3' 6 1' 4' 3' 4' 5' 2'
     //      2' 1' 5' 3' 3' 2' 1' 7 1' 6 | 3 6
     //      1' 2' 1' 6' 4' 4' 3' 4' 6 7 1' 2'
     //      3' 4' 5' 5' 5' 6' 1' | 5' 7 2' 1' | 2' 3' 4' 6 4' 3' 1' 2' 1'
     "LOPQPOQPLL JMNONMONJL\r\n"
     "MLLKLO KJPO PQRQPOOMP\r\n"
     "LOPQPOQPNL JMNONMONJL\r\n"
     "MLLKLOPQO MNOMOTSS\r\n"
     "\r\n"
     "POSQQPONOM JM\r\n"
     "OPOTRRQRMNOP\r\n"
     "QRSSSTO SNPO PQMORQRSP\r\n"
     "POSQQPONOM JM\r\n"
     "OPOTRRQRMNOP\r\n"
     "QRSSSTO SNPO PQRMRQOPO "},
    {20, "美丽的神话", "美丽的神话",
     // Not transcribed yet. A timed lyric of the recorded duet pins the stretch: from 解开我
     // through the first Korean chorus to 思念永没有终点 is 128 syllables (31, 30, four
     // Korean lines of 13, then 15), and nine lines of two phrases each give the row's blanks.
     // The notes are what is missing: of the three game-instrument arrangements, the plainest
     // has five notes for the six syllables of 最神秘的等待 and six for the five of 不变的真心,
     // and 14 notes for one 13-syllable Korean line; the other two interleave the tune with
     // accompaniment, and no numbered sheet with lyrics was found to decide between them.
     ""},
    {21, "有没有人告诉你", "有没有人告诉你",
     // Not transcribed yet.
     ""},
    {22, "梁祝", "梁祝",
     // 1=A: 3 5 6 1' 2' 6 1' 5 | 5' 1'' 6' 5' 3' 5' 2'
     //      2' 3' 7 6 5 6 1' 2' | 3' 1' 6 5 6 1' 5
     //      3 5 7 2' 6 1' 5 | 3 5 3 5 6 7 2' 6
     //      1' 2' 5 3 | 2' 3' 2' 1' 6 | 3 5 6 1' 5
     //      3 5 6 1' 2' 6 1' 5 | 5' 1'' 6' 5' 3' 5' 2'
     //      2' 3' 7 6 5 6 1' 2' | 3' 1' 6 5 6 1' 5
     //      5' 1'' 6' 5' 3' 5' 2' | 2' 3' 7 6 5 6 1' 2' 3' 1' 6 5 6 1' 5
     "CEFHIFHE LOMLJLI\r\n"
     "IJGFEFHI JHFEFHE\r\n"
     "CEGIFHE CECEFGIF\r\n"
     "HIEC IJIHF CEFHE\r\n"
     "CEFHIFHE LOMLJLI\r\n"
     "IJGFEFHI JHFEFHE\r\n"
     "LOMLJLI IJGFEFHIJHFEFHE"},
    {23, "死了都要爱", "死了都要爱",
     // 1=H: 3 1' 1' 1' 1' | 2' 7 6 5 4 4 3 2
     //      3 4 5 6 | 2 2 3 4
     //      6 6 7 6 7
     //      3 1' 1' 1' 1' | 2' 7 6 5 4 4 3 2
     //      3 4 5 6 | 1' 7 6
     "JOOOO PNMLKKJI\r\n"
     "JKLM IIJK\r\n"
     "MMNMN\r\n"
     "JOOOO PNMLKKJI\r\n"
     "JKLM ONM"},
    {24, "下一站天後", "下一站天後",
     // Not transcribed yet.
     ""},
    {25, "一二三木頭人", "123木頭人",
     // Source: POP909 002 melody track, one note per syllable of the first chorus ("我数一二三
     // 木头人" to "觉得勇敢的情话最动人", lyrics from a timed lyric file that matches the
     // track); the only pass with this count, since the second chorus has 62 syllables and the
     // last 60, and the second sings the same notes but for its last line's rising end. Sure of
     // the notes. Blanks after the notes held a beat, and in the lines without one where the
     // words part.
     // 1=H: 5 4 3 3 3 | 2 2 2
     //      3 2 1 2 | 3 1' 7 6 5
     //      6 4 4 4 | 3 4
     //      2 3 | 4 1' 7 5 6 5 5
     //      5 4 3 3 3 | 2 5 7
     //      6 7 1' 7 5 | 3 6 7 5
     //      4 | 2' 1' 5
     //      2 3 4 4 3 4 5 3 | 2 | 1
     "LKJJJ III\r\n"
     "JIHI JONML\r\n"
     "MKKK JK\r\n"
     "IJ KONLMLL\r\n"
     "LKJJJ ILN\r\n"
     "MNONL JMNL\r\n"
     "K POL\r\n"
     "IJKKJKLJ I H"},
    {26, "该死的温柔", "该死的温柔",
     // Not transcribed yet.
     ""},
    {27, "歌唱祖国", "歌唱祖国",
     // Not transcribed yet.
     ""},
    {28, "男儿当自强", "男儿当自强",
     // Not transcribed yet.
     ""},
    {29, "唯一", "唯一",
     // Source: POP909 252 melody track, one note per syllable from the first verse '我的天空多么
     // 的清晰' through the first chorus, and on into the second pass as far as '从前的愿望': the
     // one stretch whose syllables give this song's count within its range. The notes are sure;
     // the stretch, and so its end inside a phrase, is not. Where the recording drops an octave
     // for one note (on 是 and 也), the note keeps the octave of its phrase, as the range asks.
     // 1=O: 3, 5, 6, 5, 6, 7, 3, 3, 5, | 5, 5, 5, 4, 4, 5, 4, 3, 2, 1, 3,
     //      4, 4, 4, 3, 2, 1, 3, | 1, 2, 1, 3, 2, | 3, 2, 1, 2,
     //      3, 5, 6, 5, 6, 7, 3, 3, 5, | 5, 5, 5, 4, 4, | 5, 4, 3, 2, 1, 3,
     //      4, 4, 4, 3, 2, 1, 3, | 5, 1 2 3 1 6, | 3 2 1 2
     //      3 2 | 1 1 1 5, 1 2 3 | 7, 7, 7, 5, 7, 1 2
     //      3 3 4 3 1 2 | 3 2 | 1 1 1 5, 1 2 3
     //      7, 7, 7, 5, 7, 1 2 3 1 6, | 5, 4 3 1 6,
     //      3 2 | 1 1 1 1 7, 1 5, 3, 6,
     //      3, 5, 6, 5, 6, 7, 3, 3, 5, | 5, 5, 5, 4, 4,
     "JLMLMNJJL LLLKKLKJIHJ\r\n"
     "KKKJIHJ HIHJI JIHI\r\n"
     "JLMLMNJJL LLLKK LKJIHJ\r\n"
     "KKKJIHJ LOPQOM QPOP\r\n"
     "QP OOOLOPQ NNNLNOP\r\n"
     "QQRQOP QP OOOLOPQ\r\n"
     "NNNLNOPQOM LRQOM\r\n"
     "QP OOOONOLJM\r\n"
     "JLMLMNJJL LLLKK"},
    {30, "不想懂得", "不想懂得",
     // Not transcribed yet.
     ""},
    {31, "知足", "知足",
     // Not transcribed yet. The sources tried: a game-instrument arrangement (arrangement
     // 340256 of Whitewind0987/sky-music-play-lite, commit
     // 864b81ac6a8ecc86d69b7ef37df5712a9e03828f) and two machine-read sheets
     // (Francium-223/jianpu-db, scores/知足.txt, commit a28e5608750514855e30f0e3e87a73999446f5eb,
     // and scores/知足_2.txt, commit 2694e5f596d00c6de9322b98b78d59a4d2f0abf2). The arrangement
     // interleaves the tune with an eighth-note accompaniment in the same register throughout,
     // so its tune cannot be told from the accompaniment by the notes alone; the first sheet
     // runs a piano score's two staves together, with many unread notes and octave marks on
     // both, and the second is mostly rests and bass notes, so neither can guide the choice.
     // The row is hard to meet besides: no run of whole lyric lines has its 109 syllables
     // (every run that has starts or ends inside a line), and its span, H to W, is wider than
     // the arrangement's whole keyboard.
     ""},
    {32, "城里的月光", "城里的月光",
     // Not transcribed yet.
     ""},
    {33, "同一首歌", "同一首歌",
     // The last verse line '我们手拉手啊想说的太多' and the chorus sung twice, one note
     // per syllable: the one run of lyric lines with this song's count. Notes from a
     // game-instrument arrangement that doubles the sung line (arrangement 146528 of
     // Whitewind0987/sky-music-play-lite, public/builtin-scores/scores/146528.txt, commit
     // 864b81ac6a8ecc86d69b7ef37df5712a9e03828f); a machine-read numbered sheet of the first
     // chorus (Francium-223/jianpu-db, scores/同一首歌.txt, commit
     // a28e5608750514855e30f0e3e87a73999446f5eb) agrees in most notes (it reads 世界的 as
     // 6, 6, 6, and 了我 as 1 1).
     // Where a line holds more notes than syllables, the split follows the arrangement's
     // rhythm, each line against its twin: 啊, 太, 童, 语, the 了 of 走遍了, 角, 首, 好, 事
     // and 传 carry runs, 同 and the 了 of 给了 a repeated note, and 想说的, 所有的, 世界的
     // fall on one beat each. The notes are sure; the split is medium sure, least in
     // '好的故事传说' of the last chorus.
     // 1=A: 3' 4' 4' 5' 6' 5' 7 7 6 5 1'
     //      1'' 6' 4' 5' 6' 7' 7' 7' 7' 3' | 1'' 6' 4' 5' 6' 2' 2' 2' 6' 2'
     //      5 1' 2' 3' 4' 3' 1' 2' 2' 2' 2' 1' 6 6
     //      7 7 6 5 6' 5' 2' 4' 4' 4' 3' 2' 5'
     //      1'' 6' 4' 5' 6' 7' 7' 7' 6' 3'
     //      1'' 6' 4' 5' 6' 2' 2' 2' 5 5
     //      5 1' 2' 3' 4' 3' 1' 2' 2' 2' 2' 1' 6 6
     //      7 7 6 5 6' 5' 2' 4' 4' 4' 3' 2' 1'
     "JKKLMLGGFEH\r\n"
     "OMKLMNNNNJ OMKLMIIIMI\r\n"
     "EHIJKJHIIIIHFF\r\n"
     "GGFEMLIKKKJIL\r\n"
     "OMKLMNNNMJ\r\n"
     "OMKLMIIIEE\r\n"
     "EHIJKJHIIIIHFF\r\n"
     "GGFEMLIKKKJIH"},
    {34, "哆啦A梦", "哆啦A梦",
     // Source: the numbered notation of guoxiaoyong/narwhal music/jianpu/doraemon.jp and the
     // vocal track of YuenSzeHong/com6104-project test/midi/ドラえもんのうた.mid, which agree
     // note for note on the verse and the chorus; one pass of the theme without the spoken
     // line after とびたいな. アンアンアン follows the notation (5 6 5 4; the MIDI sings 6 5 4),
     // and the #4 of とびたいな is played as 4, the nearest key. Sure but for アンアンアン.
     // 1=H: 5, 1 1 3 6 3 5 | 5 6 5 3 4 3 2
     //      6, 2 2 4 7 7 6 5 | 4 4 3 6, 7, 1 2
     //      5, 1 1 3 6 3 5 | 5 6 5 3 4 3 2
     //      6, 2 2 4 7 6 5 | 4 4 3 2 7, 2 1
     //      6 6 5 4 5 6 5 2 3 4 2 5 | 5 6 5 4 2 7 6 5 6 5 4 5 6 3 2 1
     "EHHJMJL LMLJKJI\r\n"
     "FIIKNNML KKJFGHI\r\n"
     "EHHJMJL LMLJKJI\r\n"
     "FIIKNML KKJIGIH\r\n"
     "MMLKLMLIJKIL LMLKINMLMLKLMJIH"},
    {35, "大海", "大海",
     // Source: POP909 277 melody track, one note per syllable of the second verse '茫然走在海边'
     // and the chorus '如果大海能够' to '请全部带走' of the first pass; every syllable has one
     // note, and the later passes sing nearly the same notes. Sure.
     // 1=H: 5, 6, 1 1 1 1 | 6, 5, 1 1 2 1
     //      6, 1 2 2 | 2 2 1 6, 2 2 3 2
     //      3 5 6 6 5 6 | 1' 6 5 3 2 1 6,
     //      5, 6, 1 1 | 1 1 2 1
     //      3 5 6 6 6 6 1' 6 5 5 6 5 | 3 2 1 1 1 1 2 3
     //      3 2 1 1 1 1 1' 6 5 5 6 5 | 3 5 6 1' 1' 6 5
     //      3 5 6 6 6 6 1' 6 5 5 6 5 | 3 2 1 1 1 1 5 3
     //      3 2 1 1 1 1 1 3 5 5 3 5 | 3 5 6 5, 3 2 1 1
     "EFHHHH FEHHIH\r\n"
     "FHII IIHFIIJI\r\n"
     "JLMMLM OMLJIHF\r\n"
     "EFHH HHIH\r\n"
     "JLMMMMOMLLML JIHHHHIJ\r\n"
     "JIHHHHOMLLML JLMOOML\r\n"
     "JLMMMMOMLLML JIHHHHLJ\r\n"
     "JIHHHHHJLLJL JLMEJIHH"},
    {36, "想唱就唱", "想唱就唱",
     // Not transcribed yet.
     ""},
    {37, "女人花", "女人花",
     // Source: POP909 902 melody track, one note per syllable of the first pass: two verses
     // '我有花一朵' and '朝朝与暮暮', the chorus '女人花' to '我内心的寂寞', then '我有花一朵 花香
     // 满枝头' and '花开不多时啊'; quick grace notes on 入, 摆, 心 and 似 are left out. The second
     // pass sings the same notes to other words, so the stretch is the likelier of two; the
     // notes are sure.
     // 1=H: 3 4 5 6 5 | 2 5 5 6 5
     //      1 2 3 1' 6 3 5
     //      6 1' 1' 2' 1' | 6 5 6 3 2 1
     //      6, 1 2 5 3 2 1
     //      3 5 3' | 3' 3' 2' 2' 1' 5 | 3 5 1' | 1' 1' 6 6 5 3
     //      3 5 3' | 3' 3' 2' 2' 1' 6 | 6 1' 2' | 2' 2' 2' 7 6 5
     //      3 4 5 6 5 | 2 5 5 6 5
     //      1 2 3 1' 6 3 5
     //      6 1' 1' 2' 1' | 6 5 6 3 2 1
     //      6, 1 2 5 3 2 1
     "JKLML ILLML\r\n"
     "HIJOMJL\r\n"
     "MOOPO MLMJIH\r\n"
     "FHILJIH\r\n"
     "JLQ QQPPOL JLO OOMMLJ\r\n"
     "JLQ QQPPOM MOP PPPNML\r\n"
     "JKLML ILLML\r\n"
     "HIJOMJL\r\n"
     "MOOPO MLMJIH\r\n"
     "FHILJIH"},
};

static_assert(std::size(kSongs) == kSongCount);

}  // namespace

std::span<const SongEntry> Catalogue() { return kSongs; }

const SongEntry* FindSong(int position) {
  if (position < 1 || position > kSongCount) return nullptr;
  return &kSongs[position - 1];
}

}  // namespace velmora::songbook
