/*
 * Checks where layout puts boxes by loading small documents through the fixture and comparing
 * positions and sizes. `load` takes a body and a style, and `box` and `byId` then look in the
 * document loaded last. Reading a position or size lays the document out first, so a test can
 * change a property and read the result without running a frame. The expected numbers count on a
 * view 320 wide and 568 high. Tests that depend on glyph widths measure the text with the
 * element's own font instead of fixing numbers, and the last test uses a fresh layout as its
 * yardstick.
 */
#include "DocumentFixture.h"
#include "platform/rml/ElementState.h"

#include <random>

namespace veldrane::rml {
namespace {

using LayoutTest = DocumentFixture;

// One small document and the boxes it must produce. A case stands alone: its style holds the rules
// it tests and its ids need to be unique only within its own body, so `a` can mean something else
// in the next case.
struct Case {
    // The views point into string literals, which live as long as the program, so nothing here
    // owns the text. Style comes before body in a case, while `load` takes the body first; both
    // are plain strings, so a swap would still compile.
    std::string_view name, style, body;
    // Maps an id to "x y width height" of the border box, measured from the document's corner. In
    // the first case `#a` has margins 5 and 10, padding 2, border 3 and height 20: it starts at 10
    // 5, is 320 - 2 * 10 = 300 wide and 20 + 2 * 2 + 2 * 3 = 30 high. Elements left out of the map
    // are not checked, and a repeated id would keep just its first entry without a warning.
    std::map<std::string, std::string> boxes;
};

// Blanks between tags matter in some bodies, because the case shows that they make no line of
// their own. Worked example, the second case: `#a` ends at 10, then the margins 10, 15, 5 and 20
// meet through the empty `#e` and the top of `#p`, and the largest wins, so `#p` and `#b` both
// stand at 10 + 20 = 30. Below `#b`, which ends at 40, a margin of 20 meets one of -5, so `#c` is
// at 40 + 20 - 5 = 55. `#s` clips, so it keeps its child's margins inside and is 4 + 10 + 4 = 18
// high.
const Case kCases[] = {
    {"box model",
     "#a{margin:5px 10px;padding:2px;border:3px red;height:20px} #b{width:50%;height:10pt;margin:0 auto}"
     "#c{box-sizing:border-box;width:500;max-width:100px;min-height:30px;padding:10px}",
     "<div id='a'/><unknown id='b'/><div id='c'/>",
     {{"a", "10 5 300 30"}, {"b", "80 40 160 10"}, {"c", "0 50 100 30"}}},
    {"margins collapse between siblings, through parents and through empty blocks",
     "#a{height:10px;margin-bottom:10px} #e{margin:15px 0} #p{margin-top:5px} #b{height:10px;margin:20px 0}"
     "#c{height:10px;margin-top:-5px} #s{overflow:hidden} #d{height:10px;margin:4px 0}",
     "<div id='a'/> <div id='e'/> <div id='p'> <div id='b'/> </div> <div id='c'/><div id='s'><div id='d'/></div>",
     {{"p", "0 30 320 10"}, {"b", "0 30 320 10"}, {"c", "0 55 320 10"}, {"s", "0 65 320 18"}, {"d", "0 69 320 10"}}},
    {"an empty block stands above its own bottom margin",
     "#a{height:10px;margin-bottom:10px} #e{margin:15px 0 30px} #b{height:10px;margin-top:5px}",
     "<div id='a'/><div id='e'/><div id='b'/>",
     {{"e", "0 25 320 0"}, {"b", "0 40 320 10"}}},
    {"a bottom margin passes out of a parent that negative margins leave without content",
     "#p{padding-top:3px} #c{margin-top:-10px;margin-bottom:30px;height:3px} #n{margin-top:15px;height:5px}",
     "<div id='p'><div id='c'/></div><div id='n'/>",
     {{"p", "0 0 320 3"}, {"c", "0 -7 320 3"}, {"n", "0 33 320 5"}}},
    {"percent heights need a definite container",
     "#a{height:50%} #b{height:50%} #d{height:50%}",
     "<div id='a'><div id='b'/></div><div><div id='d'/></div>",
     {{"b", "0 0 320 142"}, {"d", "0 284 320 0"}}},
    {"floats wrap, clear and leave their parent",
     ".f{float:left;width:120px;height:20px} #r{float:right;height:40px} #k{clear:both;height:5px}",
     "<div id='p'><div id='a' class='f'/><div id='r' class='f'/><div id='b' class='f'/></div><div id='k'/>",
     {{"p", "0 0 320 0"}, {"r", "200 0 120 40"}, {"b", "0 20 120 20"}, {"k", "0 40 320 5"}}},
    {"clear without a float to clear leaves margins collapsing",
     "#a{height:10px;margin-bottom:20px} #c{clear:both;margin-top:10px;height:10px} #p{margin-top:5px}"
     "#d{clear:left;margin-top:30px;height:5px}",
     "<div id='a'/><div id='c'/><div id='p'><div style='height:0'/><div id='d'/></div>",
     {{"c", "0 30 320 10"}, {"p", "0 70 320 5"}, {"d", "0 70 320 5"}}},
    {"a first child with clearance keeps its margin from its parent, one without shares it",
     ".f{float:left;width:50px;height:50px} #c{clear:left;margin-top:30px;height:10px} #q{margin-top:10px}"
     "#c2{clear:left;margin-top:60px;height:10px}",
     "<div class='f'/><div id='p'><div id='c'/></div><div id='q'><div id='c2'/></div>",
     {{"p", "0 0 320 60"}, {"c", "0 50 320 10"}, {"q", "0 120 320 10"}, {"c2", "0 120 320 10"}}},
    {"clearance may be negative, and the margins of an empty cleared block join the next",
     "#a{height:10px;margin-bottom:40px} .f{float:left;width:50px;height:20px}"
     "#c{clear:left;margin-top:30px;margin-bottom:50px} #d{height:10px}",
     "<div id='a'/><div id='f' class='f'/><div id='c'/><div id='d'/>",
     {{"f", "0 50 50 20"}, {"c", "0 70 320 0"}, {"d", "0 90 320 10"}}},
    {"the margins of an empty cleared block stay in its parent",
     ".f{float:left;width:50px;height:20px} #c{clear:left;margin-top:30px;margin-bottom:50px} #d{height:10px}",
     "<div id='p'><div class='f'/><div id='c'/></div><div id='d'/>",
     {{"p", "0 0 320 40"}, {"c", "0 20 320 0"}, {"d", "0 40 320 10"}}},
    {"an empty block that clears a float ending where it stands keeps its margins in its parent",
     ".f{float:left;width:50px} #f{height:0} #c{clear:left;margin-bottom:50px} #g{height:10px} #a{height:10px}"
     "#e{clear:left;margin-bottom:30px} #d{height:10px}",
     "<div id='p'><div id='f' class='f'/><div id='c'/></div><div id='q'><div id='g' class='f'/><div id='a'/>"
     "<div id='e'/></div><div id='d'/>",
     {{"p", "0 0 320 50"}, {"c", "0 0 320 0"}, {"q", "0 50 320 40"}, {"e", "0 60 320 0"}, {"d", "0 90 320 10"}}},
    {"a formatting context holds its floats and avoids others",
     ".f{float:left;width:100px;height:30px} #s{overflow:hidden}",
     "<div class='f'/><div id='s'><div id='in' class='f'/></div>",
     {{"s", "100 0 220 30"}, {"in", "100 0 100 30"}}},
    {"a formatting context beside floats takes room for its whole height",
     "#f1{float:left;width:100px;height:20px} #f2{float:right;width:250px;height:20px} #s{overflow:hidden}"
     "#in{height:40px}",
     "<div id='f1'/><div id='f2'/><div id='s'><div id='in'/></div>",
     {{"f2", "70 20 250 20"}, {"s", "0 20 70 40"}}},
    {"a clearing child stretches its parent",
     ".f{float:left;width:33.333%;height:30px}",
     "<div id='p'><div class='f'/><div class='f'/><div class='f'/><div style='clear:both'/></div>",
     {{"p", "0 0 320 30"}}},
    {"lines go round floats, wrap and align",
     "body{line-height:20px} .i{display:inline-block;width:100px;height:20px;vertical-align:top}"
     "#f{float:left;width:100px;height:20px} #m{text-align:center}",
     "<div id='f'/><div id='p'><i id='a' class='i'/><i class='i'/><i id='c' class='i'/></div>"
     "<div id='m'> <i id='d' class='i'/> </div><div id='t'>one<br/>two<br/></div>",
     {{"a", "100 0 100 20"}, {"c", "0 20 100 20"}, {"p", "0 0 320 40"}, {"d", "110 40 100 20"}, {"t", "0 60 320 40"}}},
    {"a line height of 0 is no line height, and an empty inline with ends across makes a line",
     "body{line-height:20px} .z{line-height:0} .i{display:inline-block;width:10px;height:10px} .e{padding:0 3px}"
     ".v{padding:3px 0}",
     "<div id='a' class='z'>text</div><div id='b' class='z'><i class='i'/></div><div id='c'><span class='e'/></div>"
     "<div id='d'><span class='v'/></div><div id='m'><span style='margin-left:2px'/></div>",
     {{"a", "0 0 320 0"}, {"b", "0 0 320 10"}, {"c", "0 10 320 20"}, {"d", "0 30 320 0"}, {"m", "0 30 320 20"}}},
    {"negative margins never make a box narrower than its content",
     "body{line-height:20px} #z{width:10px} .f{float:left}"
     ".i{display:inline-block;width:100px;height:10px;vertical-align:top}",
     "<div id='z'><div id='f' class='f'><i class='i' style='margin-right:-130px'/><i class='i'/></div></div>",
     {{"f", "0 0 100 20"}}},
    {"floats and absolutes shrink to fit",
     ".w{width:40px;height:10px} .l{float:left} #b{position:absolute;right:0;top:0}",
     "<div id='a' class='l'><div class='w l'/><div class='w l'/></div><div id='b'><div class='w'/></div>",
     {{"a", "0 0 80 10"}, {"b", "280 0 40 10"}}},
    {"positioning",
     "#p{position:relative;left:10px;top:10px;width:100px;height:100px;padding:10px;border:5px red}"
     ".a{position:absolute} #a{left:0;right:20px;top:50%;bottom:0} #b{inset:0;width:20px;height:20px;margin:auto}"
     "#c{width:5px;height:5px}",
     "<div id='p'><div style='height:30px'><div id='a' class='a'/></div><div id='b' class='a'/><div id='c' "
     "class='a'/></div>",
     {{"p", "10 10 130 130"}, {"a", "15 75 100 60"}, {"b", "65 65 20 20"}, {"c", "25 55 5 5"}}},
    {"auto margins of an absolute box give way below 0, except two across",
     "#p{position:relative;height:100px} .a{position:absolute;top:0;bottom:0;height:150px;width:10px}"
     "#b{margin:auto 0} #c{margin-top:auto;left:20px} .h{position:absolute;left:0;right:0;width:400px;height:10px}"
     "#d{margin:0 auto} #e{margin-left:auto}",
     "<div id='p'><div id='b' class='a'/><div id='c' class='a'/><div id='d' class='h'/><div id='e' class='h'/></div>",
     {{"b", "0 -25 10 150"}, {"c", "20 -50 10 150"}, {"d", "0 0 400 10"}, {"e", "-80 0 400 10"}}},
    {"a flex row grows within limits, with gaps and alignment",
     "#r{display:flex;gap:10px;height:40px;align-items:center} #a{width:50px;height:10px}"
     "#b{flex:1;max-width:60px;align-self:stretch} #c{flex:1;height:20px}",
     "<div id='r'> <div id='a'/> <div id='b'/> <div id='c'/> </div>",
     {{"a", "0 15 50 10"}, {"b", "60 0 60 40"}, {"c", "130 10 190 20"}}},
    {"a flex row shrinks, justifies and honours auto margins",
     ".r{display:flex;justify-content:space-between} .r div{width:100px;height:10px} .r .w{width:200px}",
     "<div class='r'><div class='w'/><div id='a' class='w'/></div><div class='r'><div/><div id='b'/></div>"
     "<div class='r'><div id='c' style='margin-left:auto'/><div/></div>",
     {{"a", "160 0 160 10"}, {"b", "220 10 100 10"}, {"c", "120 20 100 10"}}},
    {"a flex row shrinks by the content box and stretches to a definite height",
     "#r{display:flex;width:300px} #a{width:200px;padding-left:100px;height:5px} #b{width:200px;height:5px}"
     "#s{display:flex} #t{width:10px;height:40px} #u{width:10px} #x{height:60px} #in{height:50%}",
     "<div id='r'><div id='a'/><div id='b'/></div><div id='s'><div id='t'/><div id='u'><div id='x'/><div id='in'/>"
     "</div></div>",
     {{"a", "0 0 200 5"}, {"b", "200 0 100 5"}, {"u", "10 5 10 60"}, {"in", "10 65 10 30"}}},
    {"a flex column shrinks an item down to its content, below its own height",
     "#c{display:flex;flex-direction:column;height:100px} #a{height:80px} #b{height:80px} #in{height:10px}",
     "<div id='c'><div id='a'><div id='in'/></div><div id='b'/></div>",
     {{"a", "0 0 320 50"}, {"b", "0 50 320 50"}}},
    {"a flex column finds how far an item shrinks with percentages inside it left to their content",
     "#c{display:flex;flex-direction:column;height:20px} #a{height:80px} #b{height:80px} #in{height:50%}"
     "#x{height:100%}",
     "<div id='c'><div id='a'><div id='in'/></div><div id='b'><div id='x'/></div></div>",
     {{"a", "0 0 320 10"}, {"in", "0 0 320 5"}, {"b", "0 10 320 10"}, {"x", "0 10 320 10"}}},
    {"the items of a flex column of definite height have definite heights",
     "#c{display:flex;flex-direction:column;height:100px} #x{height:30px} #in{height:50%}",
     "<div id='c'><div id='a'><div id='x'/><div id='in'/></div></div>",
     {{"a", "0 0 320 30"}, {"in", "0 30 320 15"}}},
    {"a percentage of a height that is not known is auto, even 0%, and a flex basis goes by the content",
     "#c{display:flex;flex-direction:column} #x{flex:1;min-height:5px} #y{flex:1;height:10px} #g,#h{height:20px}"
     "#k{height:30px} #z{height:0%}",
     "<div id='c'><div id='x'><div id='g'/></div><div id='y'><div id='k'/></div></div><div><div id='z'><div "
     "id='h'/></div></div>",
     {{"x", "0 0 320 20"}, {"y", "0 20 320 30"}, {"z", "0 50 320 20"}}},
    {"in a column of unknown height, an item whose basis is a length, or auto over a height, is definite",
     "#c{display:flex;flex-direction:column;width:200px} #i,#j{flex:0 0 50px} #k{height:50%;width:20px}"
     "#r{position:relative;top:50%;height:10px;width:10px} #e6{height:30px;flex:0 1 30%;min-height:80px}"
     "#e7{height:30%;width:10px}",
     "<div id='c'><div id='i'><div id='k'/></div><div id='j'><div id='r'/></div><div id='e6'><div id='e7'/></div>"
     "</div>",
     {{"k", "0 0 20 25"}, {"r", "0 75 10 10"}, {"e6", "0 100 200 80"}, {"e7", "0 100 10 0"}}},
    {"a float that negative margins leave less than no height is cleared from where it stands",
     ".w{width:200px;padding-top:1px} #f1{float:left;width:50px;height:3px;margin-bottom:-5px}"
     "#f2{float:left;width:50px;height:3px;margin-top:-5px} .b{clear:left;height:10px;margin-top:-5px}",
     "<div class='w' id='w1'><div id='f1'/><div class='b' id='b1'/></div>"
     "<div class='w' id='w2'><div id='f2'/><div class='b' id='b2'/></div>",
     {{"w1", "0 0 200 11"}, {"b1", "0 1 200 10"}, {"f2", "0 7 50 3"}, {"b2", "0 12 200 10"}}},
    {"an inline flex box stands on its first item's bottom where that item has no baseline",
     ".price{display:inline-flex;align-items:center} #ic{width:12px;height:12px} #tall{width:5px;height:30px}"
     "#ib{display:inline-block;width:5px;height:5px} #p{font-size:1px;line-height:0}",
     "<div id='p'><span id='pr' class='price'><span id='ic'/><span id='tall'/></span><span id='ib'/></div>",
     {{"pr", "0 0 17 30"}, {"ic", "0 9 12 12"}, {"ib", "17 16 5 5"}}},
    {"a border of no width given is medium",
     "#a{border:solid #fff;width:20px;height:20px} #b{border:thick #fff;width:20px;height:20px}"
     "#c{border:thin solid;width:20px;height:20px}",
     "<div id='a'/><div id='b'/><div id='c'/>",
     {{"a", "0 0 26 26"}, {"b", "0 26 30 30"}, {"c", "0 56 22 22"}}},
    {"a wrapping flex row that fits keeps one line",
     "#w{display:flex;flex-wrap:wrap;gap:10px} #w div{width:100px;height:10px}",
     "<div id='w'><div id='a'/><div id='b'/><div id='c'/></div>",
     {{"w", "0 0 320 10"}, {"a", "0 0 100 10"}, {"c", "220 0 100 10"}}},
    {"a wrapping flex row breaks before the item that passes its end, and its lines keep the row gap",
     "#w{display:flex;flex-wrap:wrap;column-gap:10px;row-gap:5px} #w div{width:100px;height:10px}",
     "<div id='w'><div/><div/><div id='c'/><div id='d'/></div><div id='n'/>",
     {{"w", "0 0 320 25"}, {"c", "220 0 100 10"}, {"d", "0 15 100 10"}, {"n", "0 25 320 0"}}},
    {"wrapped lines take their tallest item, and each justifies and aligns its own items",
     "#w{display:flex;flex-wrap:wrap;justify-content:center;align-items:flex-end;row-gap:4px}"
     "#w div{width:150px;height:10px} #w #t{height:30px}",
     "<div id='w'><div id='a'/><div id='t'/><div id='b'/><div id='c'/><div id='d'/></div>",
     {{"w", "0 0 320 58"},
      {"a", "10 20 150 10"},
      {"t", "160 0 150 30"},
      {"b", "10 34 150 10"},
      {"c", "160 34 150 10"},
      {"d", "85 48 150 10"}}},
    {"an item wider than the line has a line of its own, and items grow within their own line",
     "#w{display:flex;flex-wrap:wrap} #a,#c{width:100px;height:10px} #b{width:400px;height:10px}"
     "#g{display:flex;flex-wrap:wrap} #g div{flex:1;min-width:120px;height:10px}",
     "<div id='w'><div id='a'/><div id='b'/><div id='c'/></div><div id='g'><div id='x'/><div id='y'/><div id='z'/>"
     "</div>",
     {{"w", "0 0 320 30"},
      {"b", "0 10 320 10"},
      {"c", "0 20 100 10"},
      {"g", "0 30 320 20"},
      {"x", "0 30 160 10"},
      {"y", "160 30 160 10"},
      {"z", "0 40 320 10"}}},
    {"wrapped lines share a definite height out, while a row that does not wrap shrinks its items",
     "#w{display:flex;flex-wrap:wrap;height:100px} #w div{width:200px} #n{display:flex} #n div{width:200px;height:5px}",
     "<div id='w'><div id='a'/><div id='b'/></div><div id='n'><div/><div id='m'/></div>",
     {{"a", "0 0 200 50"}, {"b", "0 50 200 50"}, {"m", "160 100 160 5"}}},
    {"a floating wrapping row is as wide as its room and needs no more than its widest item",
     "#p{width:150px} #f{float:left;display:flex;flex-wrap:wrap} #f div{width:100px;height:10px}"
     "#q{width:80px} #e{float:left;display:flex;flex-wrap:wrap} #e div{width:100px;height:10px}",
     "<div id='p'><div id='f'><div/><div id='b'/></div></div><div id='q' style='clear:both'><div id='e'><div/></div>"
     "</div>",
     {{"f", "0 0 150 20"}, {"b", "0 10 100 10"}, {"e", "0 20 100 10"}}},
    {"a wrapping flex column breaks at its height and its columns share the width out",
     "#c{display:flex;flex-direction:column;flex-wrap:wrap;height:50px;column-gap:10px} #c div{height:20px}"
     "#a{width:40px} #b{width:60px} #d{width:30px}",
     "<div id='c'><div id='a'/><div id='b'/><div id='d'/></div>",
     {{"c", "0 0 320 50"}, {"a", "0 0 40 20"}, {"b", "0 20 60 20"}, {"d", "180 0 30 20"}}},
    {"a flex item's base size is what it asks for before its limits, which clamp it only as it flexes",
     ".r{display:flex} .r div{height:10px} #r{width:100px} #a{width:100px;max-width:40px} #b{width:100px}"
     "#c{width:50px} #g{width:300px} #g div{flex-grow:1} #d{width:100px;max-width:40px} #e{width:50px}"
     "#m{width:100px} #f{width:20px;min-width:60px} #h{width:100px}",
     "<div id='r' class='r'><div id='a'/><div id='b'/><div id='c'/></div><div id='g' class='r'><div id='d'/>"
     "<div id='e'/></div><div id='m' class='r'><div id='f'/><div id='h'/></div>",
     {{"a", "0 0 40 10"},
      {"b", "40 0 40 10"},
      {"c", "80 0 20 10"},
      {"d", "0 10 40 10"},
      {"e", "40 10 260 10"},
      {"f", "0 20 60 10"},
      {"h", "60 20 40 10"}}},
    {"so is a flex column item's, from its own height or from its content",
     ".c{display:flex;flex-direction:column;height:100px} .c > div{min-height:0} #a{height:100px;max-height:40px}"
     "#b{height:100px} #x{max-height:40px;overflow:hidden} #in{height:100px} #y{height:100px}",
     "<div class='c'><div id='a'/><div id='b'/></div><div class='c'><div id='x'><div id='in'/></div><div "
     "id='y'/></div>",
     {{"a", "0 0 320 40"}, {"b", "0 40 320 60"}, {"x", "0 100 320 40"}, {"y", "0 140 320 60"}}},
    {"the items of a flex column of unknown height lend no height to percentages inside, unless they have their own",
     ".c{display:flex;flex-direction:column} #i{display:flex;flex-direction:column;flex-grow:1} #p{flex-basis:50%}"
     "#q{height:48px} #j{display:flex;flex-direction:column;height:48px} #u{flex-basis:50%} #o{min-height:100px}"
     "#k{flex-grow:1} #h{height:50%} #t{height:10px}",
     "<div class='c'><div id='i'><div id='p'/><div id='q'/></div></div><div class='c'><div id='j'><div id='u'/></div>"
     "</div><div id='o' class='c'><div id='k'><div id='h'/><div id='t'/></div></div>",
     {{"i", "0 0 320 48"}, {"p", "0 0 320 0"}, {"u", "0 48 320 24"}, {"k", "0 96 320 100"}, {"h", "0 96 320 0"}}},
    {"wrapped lines stack, centre, end or spread out as align-content says",
     ".w{display:flex;flex-wrap:wrap;height:60px;row-gap:4px} .w div{width:200px;height:10px}"
     "#s{align-content:flex-start} #c{align-content:center} #e{align-content:flex-end} #b{align-content:space-between}"
     "#a{align-content:space-around} #v{align-content:space-evenly}",
     "<div id='s' class='w'><div id='s1'/><div id='s2'/></div><div id='c' class='w'><div id='c1'/><div id='c2'/></div>"
     "<div id='e' class='w'><div id='e1'/><div id='e2'/></div><div id='b' class='w'><div id='b1'/><div id='b2'/>"
     "<div id='b3'/></div><div id='a' class='w'><div id='a1'/><div id='a2'/></div><div id='v' class='w'><div id='v1'/>"
     "<div id='v2'/></div>",
     {{"s2", "0 14 200 10"},
      {"c1", "0 78 200 10"},
      {"c2", "0 92 200 10"},
      {"e1", "0 156 200 10"},
      {"e2", "0 170 200 10"},
      {"b2", "0 205 200 10"},
      {"b3", "0 230 200 10"},
      {"a1", "0 249 200 10"},
      {"a2", "0 281 200 10"},
      {"v1", "0 312 200 10"},
      {"v2", "0 338 200 10"}}},
    {"lines short of room start at the top unless centred or at the end, and a single line that may wrap aligns too",
     ".w{display:flex;flex-wrap:wrap;height:20px} .w div{width:200px;height:15px} #a{align-content:space-around}"
     "#c{align-content:center} #e{align-content:flex-end} #o{display:flex;flex-wrap:wrap;height:50px;"
     "align-content:center} #o div{width:100px;height:10px} #n{display:flex;height:30px;align-content:flex-end}"
     "#n div{width:100px}",
     "<div id='a' class='w'><div id='a1'/><div id='a2'/></div><div id='c' class='w'><div id='c1'/><div id='c2'/></div>"
     "<div id='e' class='w'><div id='e1'/><div id='e2'/></div><div id='o'><div id='o1'/></div><div id='n'><div "
     "id='n1'/></div>",
     {{"a1", "0 0 200 15"},
      {"a2", "0 15 200 15"},
      {"c1", "0 15 200 15"},
      {"e1", "0 30 200 15"},
      {"e2", "0 45 200 15"},
      {"o1", "0 80 100 10"},
      {"n1", "0 110 100 30"}}},
    {"wrapped columns spread out across the width",
     ".w{display:flex;flex-direction:column;flex-wrap:wrap;height:50px;column-gap:10px} .w div{height:20px;width:40px}"
     ".w .v{width:60px} #b{align-content:space-between} #c{align-content:center}",
     "<div id='b' class='w'><div id='b1'/><div class='v'/><div id='b3'/></div><div id='c' class='w'><div id='c1'/>"
     "<div class='v'/><div id='c3'/></div>",
     {{"b1", "0 0 40 20"}, {"b3", "280 0 40 20"}, {"c1", "105 50 40 20"}, {"c3", "175 50 40 20"}}},
    {"a flex column gives the rest to a scroller",
     "body{display:flex;flex-direction:column} #h,#f{height:50px} #m{flex:1;overflow:auto} #in{height:200%}",
     "<div id='h'/><div id='m'><div id='in'/></div><div id='f'/>",
     {{"m", "0 50 320 468"}, {"in", "0 50 320 936"}, {"f", "0 518 320 50"}}},
    {"a hidden absolute cell keeps its size and a hidden block has none",
     "div{height:25px}",
     "<div id='c' class='hide' style='position:absolute;width:100%'><div id='in'/></div><div id='n' class='hide'/>"
     "<div id='a'/>",
     {{"c", "0 0 320 25"}, {"in", "0 0 320 25"}, {"n", "0 0 0 0"}, {"a", "0 0 320 25"}}},
};

// Runs the whole table in one test. To work out a growing flex row by hand, take the case with
// limits: of 320, `#a` uses 50 and two gaps use 20, which leaves 250, or 125 each for `#b` and
// `#c`. `#b` may not pass 60, so it is fixed there and the rest goes to `#c`: 250 - 60 = 190,
// starting at 50 + 10 + 60 + 10 = 130.
TEST_F(LayoutTest, PlacesBoxesAsCssDoes) {
    // Shrinking goes by the size before limits. In the base size case, items of 100, 100 and 50
    // are 150 too wide for a row of 100 and give way in proportion, by 60, 60 and 30, ending at
    // 40, 40 and 20. Had `#a` started from its limit of 40, the row would be only 90 too wide and
    // `#a` would end near 21.
    for (const Case& c : kCases) {
        // Loads a new document for each case, so no float, margin or style carries over from the
        // one before.
        load(c.body, c.style);
        // A mismatch does not stop the loop, so one run reports every wrong box with its case and
        // id. Where clearance is involved, work from the margin edge: in the negative clearance
        // case `#c` is pushed to 70, below the float, so its top margin of 30 begins at 40. Being
        // empty, its margins of 30 and 50 merge to 50, which puts `#d` at 40 + 50 = 90.
        for (const auto& [id, expected] : c.boxes)
            EXPECT_EQ(box(id), expected) << c.name << ": #" << id;
    }
}

// Covers how blanks are kept or dropped: those at the start of a line vanish, one between two
// inline elements stays, and one at a line's end takes no room.
TEST_F(LayoutTest, TextWrapsAtBlanksAndKeepsThemBetweenInlineElements) {
    // The bold weight is switched off so that `#p` can measure the text of `<b>` with its own
    // font; otherwise the widths compared below would differ.
    load("<div id='p'>  aaa <b id='b'>bbb</b> <span id='s'>ccc</span></div>",
         "body{line-height:20px} b{font-weight:normal}");
    const Ref<Element> p = byId("p");
    // The tolerance is for rounding: the position is the sum of separately measured pieces, while
    // the expected value is one string measured whole.
    EXPECT_NEAR(byId("s")->GetAbsoluteLeft(), p->GetStringWidth("aaa bbb "), 0.01);
    // Exactly the width of the first two words. The blank after `bbb` must not count, or that word
    // would be pushed down; `ccc` no longer fits and starts the second line, giving 2 * 20 = 40
    // high.
    p->SetProperty("width", p->GetStringWidth("aaa bbb"));
    EXPECT_EQ(p->GetClientHeight(), 40);
    EXPECT_EQ(byId("s")->GetAbsoluteLeft(), 0);
    // With wrapping off, the same narrow width leaves one line of 20, and the text sticks out of
    // the box.
    p->SetProperty("white-space", "nowrap");
    EXPECT_EQ(p->GetClientHeight(), 20);
}

// Builds three lines in one paragraph: a full one that wraps, one that ends at a break, and the
// last one. Only the first may be stretched.
TEST_F(LayoutTest, JustifiedLinesButTheLastOfAParagraphReachTheRightEdge) {
    load("<div id='p'><b id='a'>aa</b> <b id='b'>bb</b> <b id='c'>cccccccc</b><br/><b id='d'>dd</b> <b "
         "id='e'>ee</b></div>",
         "#p{text-align:justify} b{font-weight:normal}");
    const Ref<Element> p = byId("p");
    // One less than the room all three words need, so `cccccccc` must wrap while `aa bb` fits with
    // plenty to spare. That spare room is what justifying has to hand out.
    p->SetProperty("width", p->GetStringWidth("aa bb cccccccc") - 1);
    // Gives the right edge from the document's left side. It can be compared with widths inside
    // `#p` because `#p` starts at 0.
    const auto right = [&](const char* id) { return byId(id)->GetAbsoluteLeft() + byId(id)->GetOffsetWidth(); };
    EXPECT_NEAR(right("b"), p->GetClientWidth(), 0.01) << "a full line is spread over the width";
    // Together with the check above, this shows that the blank between the words was widened and
    // the line was not merely moved to the right.
    EXPECT_EQ(byId("a")->GetAbsoluteLeft(), 0);
    EXPECT_NEAR(right("c"), p->GetStringWidth("cccccccc"), 0.01) << "a line before a break is not spread";
    EXPECT_NEAR(byId("e")->GetAbsoluteLeft(), p->GetStringWidth("dd "), 0.01) << "nor is the last line";
}

// An inline element's own top and height follow its font, not its line height. That makes the
// plain text span a ruler for the top and bottom of the parent's font.
TEST_F(LayoutTest, TextTopAndTextBottomAlignWithTheParentsFontNotTheLine) {
    // The line height of 40 is well above the font's height, so the edges of the line and of the
    // text lie apart. Were they equal, aligning with the line by mistake could pass unnoticed.
    load("<div id='p'><span id='s'>text</span> <span id='t' class='i'/> <span id='u' class='i'/></div>",
         "#p{line-height:40px} .i{display:inline-block;width:5px;height:30px} #t{vertical-align:text-top}"
         "#u{vertical-align:text-bottom}");
    const Ref<Element> s = byId("s");
    EXPECT_NEAR(byId("t")->GetAbsoluteTop(), s->GetAbsoluteTop(), 0.01);
    // The 30 is the height given to `.i`, so the left side is the bottom edge of `#u`.
    EXPECT_NEAR(byId("u")->GetAbsoluteTop() + 30, s->GetAbsoluteTop() + s->GetOffsetHeight(), 0.01);
    // One box hangs down from the text's top and the other stands up from its bottom, so together
    // they span 30 + 30 less the font's height. With a font 14 high, for example, that is 46, more
    // than the line height of 40.
    EXPECT_GT(byId("p")->GetClientHeight(), 40) << "the line grows to hold both";
}

// A flex item does not shrink below its smallest content width by default. The two values differ
// in what that is: `break-word` still counts the whole word, `anywhere` counts a single letter.
TEST_F(LayoutTest, AWordThatMayBreakAnywhereLetsItsBoxShrinkToItsWidestLetter) {
    // Items are aligned to the start because stretching would make both equally high and hide the
    // extra lines that the last check looks for. The width of 60 has to be less than the long word
    // and `x` together, or nothing would need to shrink.
    load("<div id='f'><div id='w'>mmmmmmmm</div><div id='x'>x</div></div>",
         "#f{display:flex;align-items:flex-start;width:60px} #w{overflow-wrap:break-word}");
    const Ref<Element> w = byId("w");
    EXPECT_NEAR(w->GetOffsetWidth(), w->GetStringWidth("mmmmmmmm"), 0.01) << "break-word keeps the whole word's room";
    w->SetProperty("overflow-wrap", "anywhere");
    // `x` is a single letter and cannot give way, so the long word gets exactly what is left of
    // the 60.
    EXPECT_NEAR(w->GetOffsetWidth(), 60 - byId("x")->GetOffsetWidth(), 0.01);
    EXPECT_GT(w->GetOffsetHeight(), byId("x")->GetOffsetHeight()) << "and the word breaks over lines";
}

// Looks at the text runs that layout leaves for drawing, since the ellipsis changes what is drawn
// but not the element's text.
TEST_F(LayoutTest, AClippedLineThatAsksForAnEllipsisEndsInOneWhereItsTextStopsFitting) {
    load("<div id='p'>aaaa bbbb <b id='b'>cccc</b> dddd</div>",
         "#p{white-space:nowrap;overflow:hidden;text-overflow:ellipsis} b{font-weight:normal}");
    const Ref<Element> p = byId("p");
    // Joins the runs of one element, leaving out those of its children. The height is read just
    // for its side effect: `boxOf` gives the stored box, which would be out of date after a
    // property change if nothing had asked for layout first.
    const auto shown = [&](const Ref<Element>& element) {
        (void)p->GetClientHeight(); // lays the document out
        std::string text;
        for (const TextRun& run : boxOf(*element).runs)
            text += run.text;
        return text;
    };
    // The two blanks in a row are the one before `<b>` and the one after it. The word between them
    // belongs to the inline element's own runs.
    EXPECT_EQ(shown(p), "aaaa bbbb  dddd") << "a line with room is drawn whole";
    EXPECT_EQ(shown(byId("b")), "cccc");

    // Cut within the inline element: the ellipsis stands in it, and nothing after it is drawn.
    p->SetProperty("width", p->GetStringWidth("aaaa bbbb cc\u2026") + 0.5);
    // The blank before `<b>` stays because the cut comes later, while ` dddd` after it is gone.
    EXPECT_EQ(shown(p), "aaaa bbbb ");
    EXPECT_EQ(shown(byId("b")), "cc\u2026");
    // Collects the right edge of the run that reaches furthest. A run's origin counts from its own
    // element, so the runs of `<b>` are moved by that element's offset before they are compared
    // with the width of `#p`.
    double drawn = 0;
    for (const Ref<Element>& element : {p, byId("b")})
        for (const TextRun& run : boxOf(*element).runs)
            drawn = std::max(drawn, run.origin.x + run.width + (element == p ? 0 : byId("b")->GetOffsetLeft()));
    EXPECT_LE(drawn, p->GetClientWidth() + 0.5) << "the ellipsis fits in the box";

    // Cut at a blank: the ellipsis follows the word before it.
    p->SetProperty("width", p->GetStringWidth("aaaa\u2026") + 1);
    EXPECT_EQ(shown(p), "aaaa\u2026");
    EXPECT_EQ(shown(byId("b")), "");

    // Without the ellipsis, or without clipping, the text runs on past the edge.
    p->SetProperty("text-overflow", "clip");
    EXPECT_EQ(shown(p), "aaaa bbbb  dddd");
    p->SetProperty("text-overflow", "ellipsis");
    p->SetProperty("overflow", "visible");
    EXPECT_EQ(shown(p), "aaaa bbbb  dddd");
}

// Three ways an inline element can matter to its line without text of its own: taking no width,
// raising the line while empty, and raising it around a child with a smaller line height.
TEST_F(LayoutTest, EachInlineElementOnALineGivesItHeightAndAnEmptyOneNeedsNoRoom) {
    load("<div id='p'>aaa <span id='e'/></div><div id='q'>aaa <span id='t' class='tall'/></div>"
         "<div id='r'><span class='tall'><b>bbb</b></span></div>",
         "body{line-height:20px} .tall{line-height:30px} b{line-height:20px}");
    const Ref<Element> p = byId("p");
    // The width ends right after the word. The blank that follows and the empty span must both fit
    // in no room at all, or the span would open a second line and the height would be 40.
    p->SetProperty("width", p->GetStringWidth("aaa"));
    EXPECT_EQ(p->GetClientHeight(), 20);
    EXPECT_LT(byId("e")->GetAbsoluteTop(), 20) << "on the first line";
    // The text alone gives 20; the empty span beside it brings the line to its own 30.
    EXPECT_EQ(byId("q")->GetClientHeight(), 30);
    // The only text sits in `<b>` with a line height of 20, so the 30 can come only from the span
    // around it.
    EXPECT_EQ(byId("r")->GetClientHeight(), 30);
}

// An image with no size given takes half the size of its art, so 80 by 40 becomes 40 by 20. When
// only the width is given, the height follows from the ratio: 100 * 40 / 80 = 50.
TEST_F(LayoutTest, ImagesTakeTheirSizeAndRatioFromTheArt) {
    // Written before the document is loaded so that the art can be found when the images ask for
    // it.
    client.writeContent("wide.svg", "<svg width='80' height='40'><rect width='80' height='40' fill='red'/></svg>");
    load("<img id='a' src='wide.svg'/><img id='b' src='wide.svg' style='width:100px'><div id='in'/></img><img id='c' "
         "src=''/>",
         "img{display:block} #in{height:50%}");
    EXPECT_EQ(box("a"), "0 0 40 20");
    EXPECT_EQ(box("b"), "0 20 100 50");
    // Half of 50 is 25: a height worked out from the ratio is definite enough for percentages
    // inside the image to use it.
    EXPECT_EQ(box("in"), "0 20 100 25");
    EXPECT_EQ(byId("c")->GetOffsetHeight(), 0);
}

// Points are multiplied by the window's content scale and pixels are not.
TEST_F(LayoutTest, PointsFollowTheWindowsScale) {
    load("<div id='a' style='width:10pt;height:10px'/>");
    EXPECT_EQ(box("a"), "0 0 10 10");
    // Nothing in the document itself changes here, so the next read must notice the new scale on
    // its own. The width goes from 10 to 10 * 2 = 20 and the height, given in pixels, stays 10.
    gfx::Window::GetInstance().configure({.contentScale = 2});
    EXPECT_EQ(box("a"), "0 0 20 10");
}

// While a lock is held, reads return the last finished layout; once the last lock is gone, the
// next read catches up.
TEST_F(LayoutTest, ReadsLayOutFirstUnlessTheCountedLockIsHeld) {
    load("<div id='a' style='height:10px'/>");
    const Ref<Element> a = byId("a");
    // The release comes before its lock on purpose, and the pair has to cancel out. If the count
    // stopped at 0 here, the next call would leave a lock behind and the final read would still
    // give 10.
    document->LockLayout(false);
    document->LockLayout(true);
    // This read also makes sure that a finished layout with a height of 10 exists before the lock
    // is taken.
    EXPECT_EQ(a->GetClientHeight(), 10);
    {
        const LayoutLock outer(document);
        {
            // Ends at once and gives back only its own lock. The outer one still holds, which is
            // why locks are counted and not kept as a simple flag.
            const LayoutLock inner(document);
        }
        a->SetProperty("height", 20);
        // A frame must respect the lock as well; if it laid the document out, the next read would
        // give 20.
        client.frame();
        EXPECT_EQ(a->GetClientHeight(), 10);
    }
    EXPECT_EQ(a->GetClientHeight(), 20);
}

// Guards the cost of changes, not their result: scrolling should need neither styling nor layout,
// and new text in a box of fixed size should stay local to that box.
TEST_F(LayoutTest, DoesOnlyTheWorkThatAChangeCallsFor) {
    // The content is 30 + 900 = 930 high in a list of 100, which leaves ample room to scroll. The
    // label's fixed width and height keep its text from changing its size and so from affecting
    // anything around it.
    load("<div id='list'><div><div id='label'>a</div></div><div style='height:900px'/></div>",
         "#list{height:100px;overflow:auto} #label{width:90px;height:30px}");
    watch(byId("label"), {"resize"});
    // Settles the first styling and layout so that they are not counted below.
    client.frame();
    // Held by reference so that later reads see the current counters; `before` copies the values
    // and stays as it was.
    const DocumentState& state = document->documentState();
    const auto before = std::pair(state.styledCount, state.laidOutCount);
    touch.drag({50, 90}, {50, 10});
    // The extra frames would bring to light any work that the drag had put off.
    client.frames(3);
    // The finger moves from 90 up to 10, so the content follows by 80.
    EXPECT_EQ(byId("list")->GetScrollTop(), 80);
    EXPECT_EQ(std::pair(state.styledCount, state.laidOutCount), before);

    byId("label")->SetInnerText("b");
    client.frame();
    // One more layout and no styling: the change may not spread to the label's parents or to the
    // tall block beside it.
    EXPECT_EQ(std::pair(state.styledCount, state.laidOutCount), std::pair(before.first, before.second + 1));
    // One resize in all since the watch began, although the label was laid out again, because its
    // size stayed the same.
    EXPECT_THAT(events, testing::ElementsAre("label:resize"));
}

// Changes one document at random and, after each change, compares it with a new document built
// from its current markup. A difference means that updating in place kept something it should have
// worked out again.
TEST_F(LayoutTest, AnyRunOfChangesEndsWhereAFreshLayoutDoes) {
    constexpr std::string_view kStyle =
        ".k0{float:left} .k1{position:absolute;right:5px} .k2{position:relative;top:3px} .k3{display:flex}"
        ".k4{width:70px;height:25px} .k5{margin:7px} .k6{display:inline} .k7{display:inline-block} .k8{overflow:hidden}"
        ".k9{display:none} .k10{clear:both} .k11{padding:2%} .k12{flex-direction:column} .k13{flex:1} .k14{height:50%}"
        ".k15{font-size:20px} .k16 div{margin-top:4px}";
    // Has to be a multiple of 4, since each pass of the loop below makes four elements: an outer
    // one, a child holding a grandchild with text, and a second child.
    constexpr unsigned kCount = 20;
    std::string body;
    for (unsigned i = 0; i < kCount; i += 4)
        body += fmt::format("<div id='e{}'><div id='e{}'><div id='e{}'>ab cd</div></div><div id='e{}'/></div>", i,
                            i + 1, i + 2, i + 3);
    // Kept by reference because later loads replace the fixture's current document, after which
    // `byId` no longer looks in this one.
    const Ref<Document> changed = load(body, kStyle);

    // The fixed seed gives the same run each time, so a failing round can be repeated.
    std::mt19937 dice(7);
    const auto pick = [&] { return changed->GetElementById(fmt::format("e{}", dice() % kCount)); };
    // Changes pile up over the rounds, so the tree drifts far from where it began and each layout
    // starts from what the one before left behind.
    for (int round = 0; round < 400; ++round) {
        const Ref<Element> element = pick(), other = pick();
        const auto action = dice() % 8;
        // An element is never moved into its own subtree, which would tie the tree into a loop.
        // Text is set only where there is no child, because it would replace the children and
        // their ids would be missing later. Whatever does not qualify falls through to new
        // classes. Numbers from 17 up and 99 have no rule, so an element often gets fewer effects
        // than classes, while the third class gives it a fixed size half of the time.
        if (action == 0 && !element->Contains(*other))
            other->AppendChild(element);
        else if (action < 3 && !element->GetFirstChild())
            element->SetInnerText(dice() % 3 ? std::string(dice() % 9, 'w') + " and more" : "");
        else
            element->SetClassNames(fmt::format("k{} k{} k{}", dice() % 24, dice() % 24, dice() % 2 ? 4 : 99));

        // The markup carries ids, classes and text over, so the new document has the same content
        // but no earlier layout to lean on.
        const Ref<Document> fresh = load(changed->GetInnerRML().str(), kStyle);
        for (unsigned i = 0; i < kCount; ++i) {
            const std::string id = fmt::format("e{}", i);
            // Reading the bounds brings the changed document's layout up to date, so every round
            // tests one update. The expected bounds come through `byId`, from the fresh document.
            const RectF seen = changed->GetElementById(id)->GetRenderedBounds(),
                        expected = byId(id)->GetRenderedBounds();
            const SizeF excess = seen.size - expected.size;
            // Adds the distance between the corners to the differences in width and height, so a
            // single limit covers all four numbers and leaves room only for rounding. The test
            // stops at the first mismatch, since later rounds would build on the same wrong state,
            // and prints the markup needed to rebuild it.
            ASSERT_LT((seen.pos - expected.pos).getLength() + std::abs(excess.w) + std::abs(excess.h), 1e-6)
                << "round " << round << ", #" << id << ": " << seen.toString() << " for " << expected.toString() << "\n"
                << changed->GetInnerRML().str();
        }
        // Without this, a document from every round would stay open, up to 400 of them.
        fresh->Close();
    }
}

} // namespace
} // namespace veldrane::rml
