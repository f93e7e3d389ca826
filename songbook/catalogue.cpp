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
     // Not transcribed yet.
     ""},
    {11, "痴心绝对", "痴心绝对",
     // Not transcribed yet.
     ""},
    {12, "会呼吸的痛", "会呼吸的痛",
     // Not transcribed yet.
     ""},
    {13, "千千阙歌", "千千阙歌",
     // The first verse and chorus, one note per syllable. Read from a game-instrument
     // arrangement (which folds the verse's second halves, the bridge and the chorus an octave
     // down) and a machine-read numbered sheet; the two agree on every note but repeated notes
     // on one syllable and the arrangement's passing note inside 艳阳 and 漫长, and the sheet's
     // octaves are the ones that span the row. Fairly sure; least so of the "Ah" before the last
     // line (its first note: 3' in the arrangement, kept, 2' in the sheet).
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
     // Not transcribed yet.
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
     // Not transcribed yet.
     ""},
    {17, "暗香", "暗香",
     // The chorus and the first line's return, one note per syllable. Read from a game-instrument
     // arrangement (which folds notes above its range an octave down and leaves out the 5' of
     // 告) beside a machine-read numbered sheet that writes the chorus a fourth lower, in its own
     // key; transposed, the two agree but where the sheet splits 细语时 and 青草痕 into more
     // notes than syllables, and there the arrangement's notes are kept. Medium sure; the
     // stretch could also start a line earlier (香消在风起雨后) with the same figures.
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
     // Not transcribed yet.
     ""},
    {20, "美丽的神话", "美丽的神话",
     // Not transcribed yet.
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
     // Not transcribed yet.
     ""},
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
     // Not transcribed yet.
     ""},
    {30, "不想懂得", "不想懂得",
     // Not transcribed yet.
     ""},
    {31, "知足", "知足",
     // Not transcribed yet.
     ""},
    {32, "城里的月光", "城里的月光",
     // Not transcribed yet.
     ""},
    {33, "同一首歌", "同一首歌",
     // Not transcribed yet.
     ""},
    {34, "哆啦A梦", "哆啦A梦",
     // Not transcribed yet.
     ""},
    {35, "大海", "大海",
     // Not transcribed yet.
     ""},
    {36, "想唱就唱", "想唱就唱",
     // Not transcribed yet.
     ""},
    {37, "女人花", "女人花",
     // Not transcribed yet.
     ""},
};

static_assert(std::size(kSongs) == kSongCount);

}  // namespace

std::span<const SongEntry> Catalogue() { return kSongs; }

const SongEntry* FindSong(int position) {
  if (position < 1 || position > kSongCount) return nullptr;
  return &kSongs[position - 1];
}

}  // namespace velmora::songbook
