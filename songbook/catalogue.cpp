#include "songbook/catalogue.h"

#include <iterator>

namespace velmora::songbook {
namespace {

// Each transcribed song carries the numbered notation it was taken from: "1=O" names the key
// that sounds do, a ' raises a note by an octave and a , lowers it, and | marks where the
// score puts a blank (the melody's breath points). Notes outside the major scale are played on
// the nearest key of the scale.
constexpr SongEntry kSongs[] = {
    {1, "小星星", "小星星",
     "OOSSTTS RRQQPPO\r\n"
     "SSRRQQP SSRRQQP\r\n"
     "OOSSTTS RRQQPPO"},
    {2, "同桌的你", "同桌的你",
     ""},
    {3, "世上只有妈妈好", "世上只有妈妈好",
     ""},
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
     ""},
    {8, "童话", "童话",
     ""},
    {9, "菊花台", "菊花台",
     ""},
    {10, "心语心愿", "心语心愿",
     ""},
    {11, "痴心绝对", "痴心绝对",
     ""},
    {12, "会呼吸的痛", "会呼吸的痛",
     ""},
    {13, "千千阙歌", "千千阙歌",
     ""},
    {14, "北京欢迎你", "北京欢迎你",
     ""},
    {15, "青花瓷", "青花瓷",
     ""},
    {16, "夜曲", "夜曲",
     ""},
    {17, "暗香", "暗香",
     ""},
    {18, "遇见", "遇见",
     ""},
    {19, "约定", "约定",
     ""},
    {20, "美丽的神话", "美丽的神话",
     ""},
    {21, "有没有人告诉你", "有没有人告诉你",
     ""},
    {22, "梁祝", "梁祝",
     ""},
    {23, "死了都要爱", "死了都要爱",
     ""},
    {24, "下一站天後", "下一站天後",
     ""},
    {25, "一二三木頭人", "123木頭人",
     ""},
    {26, "该死的温柔", "该死的温柔",
     ""},
    {27, "歌唱祖国", "歌唱祖国",
     ""},
    {28, "男儿当自强", "男儿当自强",
     ""},
    {29, "唯一", "唯一",
     ""},
    {30, "不想懂得", "不想懂得",
     ""},
    {31, "知足", "知足",
     ""},
    {32, "城里的月光", "城里的月光",
     ""},
    {33, "同一首歌", "同一首歌",
     ""},
    {34, "哆啦A梦", "哆啦A梦",
     ""},
    {35, "大海", "大海",
     ""},
    {36, "想唱就唱", "想唱就唱",
     ""},
    {37, "女人花", "女人花",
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
