// Tests of the topic body markup as the viewer receives it: blocks, inline markup, links and
// the escaping of every text that reaches the HTML.
#include <string>

#include <gtest/gtest.h>

#include "help/help_file.h"

namespace rostelle {
namespace {

// Renders `body` as the single topic "t" (title "T") of a file that also holds topic
// "other" (title "Other <Topic>").
std::string Render(const std::string& body) {
  HelpParseResult result = HelpFile::Parse("@dozar-help 1\n@topic t\n@title T\n\n" + body +
                                           "\n@topic other\n@title Other <Topic>\n");
  EXPECT_TRUE(result.ok()) << result.error.ToString("body");
  if (!result.ok()) return "";
  std::string html = result.file.RenderHtml(*result.file.FindById("t"));
  const std::string title = "<h1>T</h1>\n";
  EXPECT_EQ(html.substr(0, title.size()), title);
  return html.substr(title.size());
}

TEST(HelpMarkupTest, RendersBlocks) {
  struct Case {
    const char* what;
    const char* body;
    const char* html;
  } cases[] = {
      {"paragraph lines are joined", "one\ntwo", "<p>one two</p>\n"},
      {"blank line separates paragraphs", "one\n\ntwo", "<p>one</p>\n<p>two</p>\n"},
      {"headings", "== Head\n=== Sub\ntext",
       "<h2>Head</h2>\n<h3>Sub</h3>\n<p>text</p>\n"},
      {"bullets with continuation", "- a\n- b\n  more\nafter",
       "<ul>\n<li>a</li>\n<li>b more</li>\n</ul>\n<p>after</p>\n"},
      {"numbered list", "1. first\n2. second\n10. tenth",
       "<ol>\n<li>first</li>\n<li>second</li>\n<li>tenth</li>\n</ol>\n"},
      {"list kinds do not merge", "- a\n1. b",
       "<ul>\n<li>a</li>\n</ul>\n<ol>\n<li>b</li>\n</ol>\n"},
      {"a number without blank is text", "1994.\n3.5 inches", "<p>1994. 3.5 inches</p>\n"},
      {"table with heading row", "|Key|Command|\n|Ctrl+F|Find|\n| F1 | Help |",
       "<table>\n<tr><th>Key</th><th>Command</th></tr>\n<tr><td>Ctrl+F</td><td>Find</td></tr>\n"
       "<tr><td>F1</td><td>Help</td></tr>\n</table>\n"},
      {"table row without closing bar", "|a|b\n|c|d|",
       "<table>\n<tr><th>a</th><th>b</th></tr>\n<tr><td>c</td><td>d</td></tr>\n</table>\n"},
      {"empty cell", "|a||\n|c|d|",
       "<table>\n<tr><th>a</th><th></th></tr>\n<tr><td>c</td><td>d</td></tr>\n</table>\n"},
      {"bars inside links, code and escapes stay in the cell",
       "|[[other|x]]|`a|b`|c\\|d|",
       "<table>\n<tr><th><a href=\"topic:other\">x</a></th><th><code>a|b</code></th>"
       "<th>c|d</th></tr>\n</table>\n"},
      {"preformatted text is verbatim", "```\n  \"A\",**x**\n\n<b>\n```",
       "<pre>  &quot;A&quot;,**x**\n\n&lt;b&gt;</pre>\n"},
      {"empty preformatted block", "```\n```", "<pre></pre>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.body), c.html) << c.what;
}

TEST(HelpMarkupTest, RendersInlineMarkupAndEscapes) {
  struct Case {
    const char* what;
    const char* body;
    const char* html;
  } cases[] = {
      {"bold", "a **b** c", "<p>a <b>b</b> c</p>\n"},
      {"code keeps markup characters", "`**[[x]]**`", "<p><code>**[[x]]**</code></p>\n"},
      {"link with text", "[[other|see this]]", "<p><a href=\"topic:other\">see this</a></p>\n"},
      {"link without text takes the title, escaped", "[[other]]",
       "<p><a href=\"topic:other\">Other &lt;Topic&gt;</a></p>\n"},
      {"link text is escaped", "[[other|<x> & \"y\"]]",
       "<p><a href=\"topic:other\">&lt;x&gt; &amp; &quot;y&quot;</a></p>\n"},
      {"link to a missing topic is plain text", "[[gone|Gone]] and [[gone2]]",
       "<p>Gone and gone2</p>\n"},
      {"link inside bold", "**see [[other|x]]**",
       "<p><b>see <a href=\"topic:other\">x</a></b></p>\n"},
      {"html is escaped", "<script>alert('x')</script> & more",
       "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more</p>\n"},
      {"escaped markup characters", "\\*\\*not bold\\*\\* \\[[x]] \\` \\\\ \\@",
       "<p>**not bold** [[x]] ` \\ @</p>\n"},
      {"backslash before a letter stays", "C:\\temp", "<p>C:\\temp</p>\n"},
      {"single star and lone brackets are text", "a * b ] [ c ]]", "<p>a * b ] [ c ]]</p>\n"},
      {"markup in headings and items", "== **H** `x`\n- [[other|o]]",
       "<h2><b>H</b> <code>x</code></h2>\n<ul>\n<li><a href=\"topic:other\">o</a></li>\n</ul>\n"},
      {"escaped line start @", "\\@topic is text", "<p>@topic is text</p>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.body), c.html) << c.what;
}

TEST(HelpMarkupTest, TitleIsEscaped) {
  HelpParseResult result = HelpFile::Parse("@dozar-help 1\n@topic a\n@title Cut & <Paste>\n");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.file.RenderHtml(result.file.topics()[0]),
            "<h1>Cut &amp; &lt;Paste&gt;</h1>\n");
}

}  // namespace
}  // namespace rostelle
