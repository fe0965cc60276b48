#include "authoring/diff/diff_manifest.h"

#include <algorithm>
#include <vector>

#include "authoring/manifest/manifest.h"
#include "base/error.h"
#include "base/text.h"

namespace sfx {
namespace {

// How a manifest's text reads: not at all (build would refuse it), or with its folder and file
// names in the code page of its language, which every installer reads, or with names that the
// code page cannot hold, which then travel as UTF-8 and need a current installer.
enum class Reading { Refused, NamesInCodePage, NamesInUtf8 };

Reading HowItReads(const std::string& text) {
  try {
    return ParseManifest(text, "").Settings.NamesUtf8 != 0 ? Reading::NamesInUtf8 : Reading::NamesInCodePage;
  } catch (const Error&) {
    return Reading::Refused;
  }
}

// Where the items of Text begin: at the first "[item]" line, or at the comment lines right
// above it. The size of Text when it has none.
std::size_t ItemsStart(std::string_view text) {
  std::size_t comments_from = std::string_view::npos;  // the first of the comment lines just seen
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trim(text.substr(at, end - at));
    if (line == "[item]") return comments_from != std::string_view::npos ? comments_from : at;
    if (line.starts_with("#")) {
      if (comments_from == std::string_view::npos) comments_from = at;
    } else {
      comments_from = std::string_view::npos;
    }
    at = end + 1;
  }
  return text.size();
}

// The [update] section of a fresh manifest.
std::string Settings(bool russian, const std::string& product) {
  return "[update]\n"
         "language = " + std::string(russian ? "ru" : "en") + "\n"
         "# The product's name, shown on the setup page: change it to yours.\n"
         "product = " + product + "\n"
         "destination =\n"
         "# The caption of the installer's window: change it to yours.\n"
         "caption = " + (russian ? "Обновление «" + product + "»" : product + " Update") + "\n"
         "# The text of the button that starts the update: change it to yours.\n"
         "button = " + (russian ? "Обновить" : "Update") + "\n"
         "# document = license\n"
         "# document-file = license.txt\n"
         "# picture = picture.bmp\n"
         "author =\n"
         "mail =\n"
         "web =\n"
         "# Every item is made ready and checked before any file changes, then all files change\n"
         "# together or none do: an update that fails leaves the product as it was. \"no\" applies\n"
         "# each item on its own, as it comes.\n"
         "all-or-nothing = yes\n";
}

// Text without the blank lines at its end, ending in one line end.
std::string WithoutTrailingBlankLines(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::string kept(text.substr(0, end));
  if (!kept.empty()) kept += '\n';
  return kept;
}

}  // namespace

std::string FreshManifest(std::string_view header, const std::string& product, std::string_view items) {
  const auto compose = [&](bool russian, const std::string& name) {
    return std::string(header) + Settings(russian, name) + std::string(items);
  };
  // The names should fit the code page, as every installer reads them so; the product's name,
  // which the vendor changes anyway, gives way first. Names that fit no one code page travel as
  // UTF-8, in the first language whose code page holds the texts.
  std::vector<std::string> names;
  if (!product.empty()) names.push_back(product);
  names.push_back("Product");
  for (const Reading wanted : {Reading::NamesInCodePage, Reading::NamesInUtf8}) {
    for (const std::string& name : names) {
      for (const bool russian : {false, true}) {
        std::string text = compose(russian, name);
        if (HowItReads(text) == wanted) return text;
      }
    }
  }
  // A name that build would refuse whatever the language: diff says so now.
  return compose(false, names.front());
}

std::string WithLanguageForNames(std::string fresh) {
  constexpr std::string_view kWestern = "\nlanguage = en\n";
  const std::size_t at = fresh.find(kWestern);
  if (at == std::string::npos || HowItReads(fresh) == Reading::NamesInCodePage) return fresh;
  std::string cyrillic = fresh;
  cyrillic.replace(at, kWestern.size(), "\nlanguage = ru\n");
  return HowItReads(cyrillic) == Reading::NamesInCodePage ? cyrillic : fresh;
}

bool HasSettingsSection(std::string_view bytes) {
  std::string utf8;
  try {
    utf8 = ManifestUtf8(bytes, "");
  } catch (const Error&) {
    return false;
  }
  std::string_view text = utf8;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (Trim(text.substr(at, end - at)) == "[update]") return true;
    at = end + 1;
  }
  return false;
}

std::string KeepSettings(std::string_view existing_bytes, std::string_view fresh) {
  const std::string utf8 = ManifestUtf8(existing_bytes, "");
  const std::string_view existing = utf8;
  std::string text = WithoutTrailingBlankLines(existing.substr(0, ItemsStart(existing)));
  const std::string_view items = fresh.substr(ItemsStart(fresh));
  if (!items.empty()) {
    text += '\n';
    text += items;
  }
  return text;
}

}  // namespace sfx
