// PdfUpdate: the page tree read through the cross-reference table, pages and resources
// rewritten as new versions of the same objects, and the appended section.
#include "engine/pdf_update.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace rostelle::engine {
namespace {

constexpr size_t kTail = 1024;          // the end of a file holds "startxref N %%EOF"
constexpr size_t kObjectChunk = 4096;   // an object is read this much at a time
constexpr size_t kMaxObject = 64 << 20;  // a page tree of a million pages is far less
constexpr int kMaxDepth = 32;           // page tree levels

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool IsDelimiter(char c) {
  return IsSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

void SkipSpace(std::string_view text, size_t* at) {
  while (*at < text.size() && IsSpace(text[*at])) ++*at;
}

bool ReadNumber(std::string_view text, size_t* at, uint64_t* value) {
  SkipSpace(text, at);
  auto [end, ec] = std::from_chars(text.data() + *at, text.data() + text.size(), *value);
  if (ec != std::errc() || end == text.data() + *at) return false;
  *at = static_cast<size_t>(end - text.data());
  return true;
}

// Where the value of key `name` (e.g. "/Contents") starts in a dictionary's text, or npos.
size_t ValueOf(std::string_view text, std::string_view name) {
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    size_t end = at + name.size();
    if (end < text.size() && !IsDelimiter(text[end])) continue;  // "/Font" in "/FontFile"
    SkipSpace(text, &end);
    return end;
  }
  return std::string_view::npos;
}

// An indirect reference "N G R" at *at; its number.
bool ReadReference(std::string_view text, size_t* at, int* number) {
  uint64_t n = 0, generation = 0;
  if (!ReadNumber(text, at, &n) || !ReadNumber(text, at, &generation)) return false;
  SkipSpace(text, at);
  if (*at >= text.size() || text[*at] != 'R' || n == 0 || n > (1u << 24)) return false;
  ++*at;
  *number = static_cast<int>(n);
  return true;
}

// The end (one past) of the dictionary "<< ... >>" or array "[ ... ]" starting at `at`, or npos.
size_t EndOfBracket(std::string_view text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {  // a string may hold brackets: skipped through its escapes
      int strings = 1;
      for (++i; i < text.size() && strings > 0; ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '(') ++strings;
        else if (text[i] == ')') --strings;
      }
      --i;
      continue;
    }
    if (c == '[' || (c == '<' && i + 1 < text.size() && text[i + 1] == '<')) {
      ++depth;
      if (c == '<') ++i;
    } else if (c == ']' || (c == '>' && i + 1 < text.size() && text[i + 1] == '>')) {
      --depth;
      if (c == '>') ++i;
      if (depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

std::string Reference(int number) { return std::to_string(number) + " 0 R"; }

}  // namespace

bool PdfUpdate::Open(PdfReadAt read, uint64_t size, PdfWrite write, std::string* error) {
  read_ = std::move(read);
  write_ = std::move(write);
  size_ = size;
  std::string tail;
  uint64_t from = size > kTail ? size - kTail : 0;
  if (!read_(from, static_cast<size_t>(size - from), &tail)) {
    *error = "the file cannot be read";
    return false;
  }
  size_t mark = tail.rfind("startxref");
  size_t at = mark == std::string::npos ? 0 : mark + 9;
  if (mark == std::string::npos || !ReadNumber(tail, &at, &xref_at_) || xref_at_ >= size) {
    *error = "the file has no cross-reference table";
    return false;
  }
  std::string table;
  if (size - xref_at_ > kMaxObject ||
      !read_(xref_at_, static_cast<size_t>(size - xref_at_), &table) ||
      table.compare(0, 4, "xref") != 0) {
    *error = "the cross-reference table is not a plain table";
    return false;
  }
  at = 4;
  for (;;) {
    SkipSpace(table, &at);
    if (table.compare(at, 7, "trailer") == 0) break;
    uint64_t first = 0, count = 0;
    if (!ReadNumber(table, &at, &first) || !ReadNumber(table, &at, &count) ||
        first + count > (1u << 24)) {
      *error = "the cross-reference table is damaged";
      return false;
    }
    if (offsets_.size() < first + count) offsets_.resize(first + count, 0);
    for (uint64_t n = first; n < first + count; ++n) {
      uint64_t offset = 0, generation = 0;
      if (!ReadNumber(table, &at, &offset) || !ReadNumber(table, &at, &generation)) {
        *error = "the cross-reference table is damaged";
        return false;
      }
      SkipSpace(table, &at);
      if (at >= table.size()) {
        *error = "the cross-reference table is damaged";
        return false;
      }
      // Only objects of generation 0 are rewritten here; anything else is left alone.
      offsets_[n] = table[at] == 'n' && generation == 0 ? offset : 0;
      ++at;
    }
  }
  std::string_view trailer = std::string_view(table).substr(at);
  if (ValueOf(trailer, "/Prev") != std::string_view::npos ||
      ValueOf(trailer, "/XRefStm") != std::string_view::npos ||
      ValueOf(trailer, "/Encrypt") != std::string_view::npos) {
    *error = "the file has been updated or encrypted before";
    return false;
  }
  int root = 0, info = 0;
  uint64_t objects = 0;
  size_t v = ValueOf(trailer, "/Root");
  if (v == std::string_view::npos || !ReadReference(trailer, &v, &root)) {
    *error = "the file has no document catalog";
    return false;
  }
  root_ = Reference(root);
  v = ValueOf(trailer, "/Info");
  if (v != std::string_view::npos && ReadReference(trailer, &v, &info)) info_ = Reference(info);
  v = ValueOf(trailer, "/Size");
  if (v == std::string_view::npos || !ReadNumber(trailer, &v, &objects) ||
      objects < offsets_.size()) {
    objects = offsets_.size();
  }
  next_ = static_cast<int>(objects);
  replaced_.assign(offsets_.size(), false);
  std::string catalog;
  if (!ReadObject(root, &catalog, error)) return false;
  v = ValueOf(catalog, "/Pages");
  int pages = 0;
  if (v == std::string::npos || !ReadReference(catalog, &v, &pages)) {
    *error = "the document catalog has no pages";
    return false;
  }
  return ReadPages(pages, 0, error);
}

bool PdfUpdate::ReadObject(int number, std::string* body, std::string* error) const {
  if (!Known(number)) {
    *error = "object " + std::to_string(number) + " is missing";
    return false;
  }
  std::string text;
  uint64_t at = offsets_[number];
  size_t end = std::string::npos;
  while (end == std::string::npos) {
    std::string chunk;
    if (text.size() > kMaxObject || at >= size_ || !read_(at, kObjectChunk, &chunk) ||
        chunk.empty()) {
      *error = "object " + std::to_string(number) + " cannot be read";
      return false;
    }
    at += chunk.size();
    size_t from = text.size() > 6 ? text.size() - 6 : 0;  // "endobj" across two chunks
    text += chunk;
    end = text.find("endobj", from);
  }
  size_t head = 0;
  uint64_t n = 0, generation = 0;
  if (!ReadNumber(text, &head, &n) || !ReadNumber(text, &head, &generation) ||
      n != static_cast<uint64_t>(number)) {
    *error = "object " + std::to_string(number) + " is not where the table says";
    return false;
  }
  SkipSpace(text, &head);
  if (text.compare(head, 3, "obj") != 0) {
    *error = "object " + std::to_string(number) + " is damaged";
    return false;
  }
  *body = text.substr(head + 3, end - head - 3);
  return true;
}

bool PdfUpdate::ReadPages(int number, int depth, std::string* error) {
  std::string body;
  if (depth > kMaxDepth || !ReadObject(number, &body, error)) {
    if (error->empty()) *error = "the page tree is too deep";
    return false;
  }
  size_t type = ValueOf(body, "/Type");
  bool leaf = type != std::string::npos && body.compare(type, 5, "/Page") == 0 &&
              (type + 5 >= body.size() || IsDelimiter(body[type + 5]));
  if (leaf) {
    Page page{number, 0};
    size_t box = ValueOf(body, "/MediaBox");
    if (box == std::string::npos || body[box] != '[') {
      *error = "a page has no media box of its own";
      return false;
    }
    double values[4] = {};
    const char* p = body.data() + box + 1;
    const char* end = body.data() + body.size();
    for (double& value : values) {
      while (p < end && IsSpace(*p)) ++p;
      auto [next, ec] = std::from_chars(p, end, value);
      if (ec != std::errc()) {
        *error = "a page's media box is damaged";
        return false;
      }
      p = next;
    }
    page.top = values[3];
    pages_.push_back(page);
    return true;
  }
  size_t kids = ValueOf(body, "/Kids");
  if (kids == std::string::npos || body[kids] != '[') {
    *error = "the page tree is damaged";
    return false;
  }
  size_t at = kids + 1;
  for (;;) {
    SkipSpace(body, &at);
    if (at >= body.size() || body[at] == ']') break;
    int kid = 0;
    if (!ReadReference(body, &at, &kid) || !ReadPages(kid, depth + 1, error)) {
      if (error->empty()) *error = "the page tree is damaged";
      return false;
    }
  }
  return true;
}

bool PdfUpdate::Put(int number, std::string_view head, std::string_view data,
                    std::string_view tail) {
  if (failed_) return false;
  std::string opening = (written_ == 0 ? "\n" : "") + std::to_string(number) + " 0 obj\n";
  placed_.emplace_back(number, size_ + written_ + (written_ == 0 ? 1 : 0));
  for (std::string_view piece : {std::string_view(opening), head, data, tail,
                                 std::string_view("\nendobj\n")}) {
    if (piece.empty()) continue;
    if (!write_(piece)) {
      failed_ = true;
      return false;
    }
    written_ += piece.size();
  }
  return true;
}

int PdfUpdate::AddObject(std::string_view body) {
  int number = next_++;
  return Put(number, body) ? number : 0;
}

int PdfUpdate::AddStream(std::string_view content, bool deflated) {
  std::string head = "<< /Length " + std::to_string(content.size());
  if (deflated) head += " /Filter /FlateDecode";
  head += " >>\nstream\n";
  int number = next_++;
  return Put(number, head, content, "\nendstream") ? number : 0;
}

// Adds `fonts` to the fonts of the resource dictionary `resources` (its text), or to the font
// dictionary it names, which is then written anew.
bool PdfUpdate::AddResourceFonts(std::string* resources, const std::string& fonts,
                                 std::string* error) {
  size_t f = ValueOf(*resources, "/Font");
  if (f == std::string::npos) {
    size_t open = resources->find("<<");
    if (open == std::string::npos) {
      *error = "a page's resources are damaged";
      return false;
    }
    resources->insert(open + 2, "\n/Font << " + fonts + " >>\n");
    return true;
  }
  if (resources->compare(f, 2, "<<") == 0) {
    resources->insert(f + 2, "\n" + fonts + "\n");
    return true;
  }
  int font_object = 0;
  std::string font_dictionary;
  if (!ReadReference(*resources, &f, &font_object) || !Known(font_object)) {
    *error = "a page's fonts are damaged";
    return false;
  }
  if (replaced_[font_object]) return true;  // shared, and written with the fonts already
  if (!ReadObject(font_object, &font_dictionary, error)) return false;
  size_t open = font_dictionary.find("<<");
  if (open == std::string::npos) {
    *error = "a page's fonts are damaged";
    return false;
  }
  font_dictionary.insert(open + 2, "\n" + fonts + "\n");
  replaced_[font_object] = true;
  if (!Put(font_object, font_dictionary)) {
    *error = "the file cannot be written";
    return false;
  }
  return true;
}

bool PdfUpdate::ExtendPage(size_t index, const std::vector<int>& before,
                           const std::vector<int>& after, const std::string& fonts,
                           std::string* error) {
  const int number = pages_[index].object;
  std::string page;
  if (replaced_[number]) {
    *error = "a page is in the page tree twice";
    return false;
  }
  if (!ReadObject(number, &page, error)) return false;
  // The page's content, one stream or an array of them, becomes an array with ours around it.
  size_t at = ValueOf(page, "/Contents");
  if (at == std::string::npos) {
    *error = "a page has no content";
    return false;
  }
  size_t end = at;
  std::string own;
  if (page[at] == '[') {
    end = EndOfBracket(page, at);
    if (end == std::string::npos) {
      *error = "a page's content list is damaged";
      return false;
    }
    own = page.substr(at + 1, end - at - 2);
  } else {
    int stream = 0;
    if (!ReadReference(page, &end, &stream)) {
      *error = "a page's content is damaged";
      return false;
    }
    own = Reference(stream);
  }
  std::string contents = "[";
  for (int n : before) contents += Reference(n) + " ";
  contents += own;
  for (int n : after) contents += " " + Reference(n);
  contents += "]";
  page.replace(at, end - at, contents);

  if (!fonts.empty()) {
    // The resources are a dictionary of their own (perhaps shared by pages) or in the page.
    size_t r = ValueOf(page, "/Resources");
    if (r == std::string::npos) {
      *error = "a page has no resources";
      return false;
    }
    if (page[r] == '<') {
      size_t r_end = EndOfBracket(page, r);
      if (r_end == std::string::npos) {
        *error = "a page's resources are damaged";
        return false;
      }
      std::string resources = page.substr(r, r_end - r);
      if (!AddResourceFonts(&resources, fonts, error)) return false;
      page.replace(r, r_end - r, resources);
    } else {
      int resources_object = 0;
      std::string resources;
      size_t r_end = r;
      if (!ReadReference(page, &r_end, &resources_object) || !Known(resources_object)) {
        *error = "a page's resources are damaged";
        return false;
      }
      if (!replaced_[resources_object]) {
        if (!ReadObject(resources_object, &resources, error) ||
            !AddResourceFonts(&resources, fonts, error)) {
          return false;
        }
        replaced_[resources_object] = true;
        if (!Put(resources_object, resources)) {
          *error = "the file cannot be written";
          return false;
        }
      }
    }
  }
  replaced_[number] = true;
  if (!Put(number, page)) {
    *error = "the file cannot be written";
    return false;
  }
  return true;
}

bool PdfUpdate::Finish(std::string* error) {
  if (failed_) {
    *error = "the file cannot be written";
    return false;
  }
  if (placed_.empty()) return true;
  std::sort(placed_.begin(), placed_.end());
  const uint64_t xref = size_ + written_;
  std::string out = "xref\n";
  char entry[24];
  for (size_t i = 0; i < placed_.size();) {
    size_t j = i + 1;
    while (j < placed_.size() && placed_[j].first == placed_[j - 1].first + 1) ++j;
    out += std::to_string(placed_[i].first) + " " + std::to_string(j - i) + "\n";
    for (; i < j; ++i) {
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                    static_cast<unsigned long long>(placed_[i].second));
      out += entry;
    }
  }
  out += "trailer\n<< /Size " + std::to_string(next_) + " /Root " + root_;
  if (!info_.empty()) out += " /Info " + info_;
  out += " /Prev " + std::to_string(xref_at_) + " >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  if (!write_(out)) {
    *error = "the file cannot be written";
    return false;
  }
  return true;
}

}  // namespace rostelle::engine
