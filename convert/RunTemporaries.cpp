/*
 * Makes and recognises the names of a run's temporary files, and clears such files from a folder.
 * The recognisers take a name apart from the front, piece by piece, and refuse it at the first
 * piece that does not fit. RemoveLeftoverFiles takes the recogniser as an argument;
 * TemporaryTextName and IsTemporaryTextName must change together, or leftovers would no longer be
 * found.
 */
#include "convert/RunTemporaries.h"

#include <vector>

#include "convert/OutputLayout.h"
#include "platform/FileSystem.h"

namespace folion {

namespace {

constexpr std::u16string_view kPartSuffix = u".part";
constexpr int kNumberDigits = 8;

bool IsLowerHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f');
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Takes `prefix` off the front of `text`; false when it is not there.
bool TakePrefix(std::u16string_view& text, std::u16string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace

WideText TemporaryTextName(std::uint32_t number) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    WideText name = WideText(layout::kSourceTextName) + u".";
    // Highest digit first, with leading zeros, so the length is fixed: 0x1a2b is written
    // "00001a2b".
    for (int shift = 4 * (kNumberDigits - 1); shift >= 0; shift -= 4)
        name.append(kHex[(number >> shift) & 0xF]);
    name.append(kPartSuffix);
    return name;
}

bool IsTemporaryTextName(std::u16string_view name) {
    if (!TakePrefix(name, layout::kSourceTextName) || !TakePrefix(name, u".")) return false;
    // Must come before the loop, which reads eight units without looking at the length.
    if (name.size() < kNumberDigits) return false;
    for (int i = 0; i < kNumberDigits; ++i) {
        if (!IsLowerHexDigit(name[static_cast<std::size_t>(i)])) return false;
    }
    name.remove_prefix(kNumberDigits);
    if (!TakePrefix(name, kPartSuffix)) return false;
    // The tap's files: the temporary's name, a dot and a suffix.
    return name.empty() || (name.size() > 1 && name.front() == u'.');
}

bool IsPassingCopyName(std::u16string_view name) {
    constexpr std::u16string_view kStem = u".folion-copy";
    constexpr std::u16string_view kExtension = u".tmp";
    if (name == kPassingCopyName) return true;
    if (!TakePrefix(name, kStem) || !TakePrefix(name, u"~") || !name.ends_with(kExtension))
        return false;
    std::u16string_view number = name.substr(0, name.size() - kExtension.size());
    // Numbered forms begin at 2 and have no leading zero: "~2" and "~10" pass, "~1" and "~02" do
    // not.
    if (number.empty() || number.front() == u'0' || number == u"1") return false;
    for (char16_t unit : number) {
        if (!IsDigit(unit)) return false;
    }
    return true;
}

void RemoveLeftoverFiles(const WideText& folder,
                         const std::function<bool(std::u16string_view)>& isLeftover,
                         ConversionListener& listener) {
    std::vector<platform::FolderEntry> entries;
    // A folder that cannot be listed is passed over silently.
    if (platform::fileSystem().listFolder(folder.view(), entries) != 0) return;
    for (const platform::FolderEntry& entry : entries) {
        // A run leaves plain files: a link of the same name is someone's own.
        if (entry.isDirectory || entry.isLink || entry.kind != platform::FileKind::Regular ||
            !isLeftover(entry.name))
            continue;
        WideText path = (folder.endsWith(u"\\") ? folder : folder + u"\\") + WideText(entry.name);
        // Only a removal that succeeded is told to the listener.
        if (platform::fileSystem().removeFile(path.view()) == 0) listener.OnLeftoverRemoved(path);
    }
}

}  // namespace folion
