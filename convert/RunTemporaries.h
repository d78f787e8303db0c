// The names under which a run keeps its files while it makes them, and the removal of what a run
// that died (killed, crashed, the power gone) left of them. Both folders of the output tree hold
// the user's files too, so a leftover is known by these exact names, never by a likeness:
//
//   txt\   "coverted.txt." + eight hex digits + ".part": a run's temporary source text; and the
//          files that its output tap keeps beside it, named after it with a suffix of the tap's
//          own ("coverted.txt.1a2b3c4d.part.entries")
//   data\  ".folion-copy.tmp", or its numbered form (".folion-copy~2.tmp") when a file of the
//          tree has that data name: a data file's copy, until it is complete and renamed
//
// Only a run that holds the output folder's lock removes them: then no run that wrote them is
// alive, nor any step after one (OutputFolderLock says why).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "convert/ConversionListener.h"
#include "text/WideText.h"

namespace folion {

// The temporary source text of a run, made unique by `number`.
WideText TemporaryTextName(std::uint32_t number);
// Whether `name` is a run's temporary source text, or a file named after one.
bool IsTemporaryTextName(std::u16string_view name);

// The name a copy has in the data folder until it is complete, unless a file of the tree has it
// as its data name (DataNames::Unheld gives the one to use).
inline constexpr char16_t kPassingCopyName[] = u".folion-copy.tmp";
// Whether `name` is kPassingCopyName or one of its numbered forms.
bool IsPassingCopyName(std::u16string_view name);

// Removes each file of `folder` (not its subfolders) whose name `isLeftover` accepts, and tells
// the listener of each one removed. A file that cannot be removed stays, without a word: the
// next run tries again.
void RemoveLeftoverFiles(const WideText& folder,
                         const std::function<bool(std::u16string_view)>& isLeftover,
                         ConversionListener& listener);

}  // namespace folion
