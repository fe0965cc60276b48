#pragma once
// What sfxpack diff does with the manifest text that DiffFolders writes, before it lands in
// the vendor's file: the settings of a fresh one in the language its file names need, and the
// vendor's own settings kept.
#include <string>
#include <string_view>

namespace sfx {

// A fresh manifest: Header (its opening comments), the [update] settings, then Items (its
// "[item]" sections). The texts that every run shows are filled in, each with a comment that
// asks the vendor to change it: Product (UTF-8) as the product's name, with a caption and a
// start button's text in the manifest's language. That is en, or ru when the items' folders
// and names or Product do not fit code page 1252 but do fit 1251 (the installer carries file
// names in its language's code page where they fit it). An empty Product, or one that fits no
// code page with the names, gives way to a stand-in. Names that fit no one code page travel as
// UTF-8: the language is then en, or ru when only 1251 holds Product.
std::string FreshManifest(std::string_view header, const std::string& product, std::string_view items);

// Fresh, a manifest whose settings say "language = en", with "language = ru" instead when its
// items' folders and names do not fit code page 1252 but do fit 1251. FreshManifest's manifests
// have the language they need already, and come back as they are.
std::string WithLanguageForNames(std::string fresh);

// True when Bytes, a file's, have an "[update]" line: a manifest, however unfinished, in any
// encoding that the reader takes (ManifestUtf8).
bool HasSettingsSection(std::string_view bytes);

// The settings part of Existing (everything before its first item: [update] with its keys
// and the comments among them) followed by the items of Fresh. The comment lines right
// above an item belong to it and go with it. Existing in UTF-16 comes back in UTF-8, as
// Fresh is.
std::string KeepSettings(std::string_view existing, std::string_view fresh);

}  // namespace sfx
