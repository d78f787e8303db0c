// The output tap that builds the dictionary of a conversion run while the run writes its source
// text and copies its data files, for the front ends that build it (`folion --mdx`, the window's
// box): convert/OutputTap.h follows the way from the run to the build. Build makes the files
// once the run is done.
//
// It joins the conversion and the dictionary writer, which know nothing of each other, so it
// lives above both.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/OutputTap.h"
#include "frontend/DictionaryKeys.h"
#include "mdx/DictionaryBuild.h"

namespace folion {

class DictionaryTap : public OutputTap {
public:
    // `extraKeys`: the keys people type beside the headwords (false: the headwords alone).
    explicit DictionaryTap(bool extraKeys = true) : m_withExtraKeys(extraKeys) {}

    void OnTextOpened(const WideText& path) override;
    void OnTextWritten(std::string_view bytes) override;
    void OnDataPlanned(const WideText& dataFolder, std::vector<PlannedCopy> copies) override;
    void OnDataNotCopied() override;

    // The dictionary of a completed run: from what was read along it, or, when the run handed
    // nothing over, from its files as `folion --pack` reads them. The request's own extra keys
    // are not used: this tap gives its own.
    mdx::DictionaryResult Build(const mdx::DictionaryRequest& request,
                                mdx::BuildListener& listener);

private:
    bool m_withExtraKeys;
    // The keys of the build under way; declared first, so that the build's reading thread has
    // ended before they go.
    std::unique_ptr<DictionaryKeys> m_keys;
    // Dropped (its thread ended, its scratch files removed) with the tap when the run did not
    // complete.
    std::optional<mdx::DictionaryAlongRun> m_build;
};

}  // namespace folion
