/*
 * Feeds a run's output, while it is written, to a dictionary build that Build then finishes.
 * OnOutputOpened has to come first, since the other handlers reach through m_build; when it was
 * not called, Build makes the dictionary from the files instead.
 */
#include "frontend/DictionaryAlongside.h"

namespace folion {

void DictionaryAlongside::OnOutputOpened(const WideText& path) {
    // The scratch file of the records lies beside the run's own temporary file, under a name
    // as much its own.
    m_build.reset();
    // Replaced only after the earlier build is gone, as that build was given a bare pointer to the
    // old keys.
    m_keys = m_withExtraKeys ? std::make_unique<DictionaryKeys>() : nullptr;
    m_build.emplace(path + u".entries", m_keys.get());
}

void DictionaryAlongside::OnOutputWritten(std::string_view bytes) { m_build->Add(bytes); }

void DictionaryAlongside::OnDataPlanned(const WideText& dataFolder, const WideText& passingName,
                                        std::vector<PlannedCopy> copies) {
    mdx::PlannedData plan{dataFolder, passingName, {}};
    plan.files.reserve(copies.size());
    for (PlannedCopy& copy : copies)
        plan.files.push_back({std::move(copy.source), std::move(copy.dataName)});
    m_build->PlanData(std::move(plan));
}

void DictionaryAlongside::OnDataNotCopied() { m_build->DropData(); }

mdx::DictionaryResult DictionaryAlongside::Build(const mdx::DictionaryRequest& request,
                                                 mdx::BuildListener& listener) {
    mdx::DictionaryResult built;
    if (m_build) {
        built = m_build->Finish(request, listener);
    } else {
        m_keys = m_withExtraKeys ? std::make_unique<DictionaryKeys>() : nullptr;
        // A copy, because the request is const; its extraKeys gives way to this object's keys, or
        // to null without extra keys.
        mdx::DictionaryRequest own = request;
        own.extraKeys = m_keys.get();
        built = mdx::BuildDictionary(own, listener);
    }
    m_build.reset();
    m_keys.reset();
    return built;
}

}  // namespace folion
