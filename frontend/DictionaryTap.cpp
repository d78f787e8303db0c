#include "frontend/DictionaryTap.h"

namespace folion {

void DictionaryTap::OnTextOpened(const WideText& path) {
    // The build's scratch files lie beside the run's own temporary file, named after it: a later
    // run removes those that a run that died left.
    m_build.reset();
    m_keys = m_withExtraKeys ? std::make_unique<DictionaryKeys>() : nullptr;
    m_build.emplace(path + u".entries", m_keys.get());
}

void DictionaryTap::OnTextWritten(std::string_view bytes) { m_build->Add(bytes); }

void DictionaryTap::OnDataPlanned(const WideText& dataFolder, std::vector<PlannedCopy> copies) {
    mdx::PlannedData plan{dataFolder, {}};
    plan.files.reserve(copies.size());
    for (PlannedCopy& copy : copies)
        plan.files.push_back({std::move(copy.source), std::move(copy.dataName)});
    m_build->PlanData(std::move(plan));
}

void DictionaryTap::OnDataNotCopied() { m_build->DropData(); }

mdx::DictionaryResult DictionaryTap::Build(const mdx::DictionaryRequest& request,
                                           mdx::BuildListener& listener) {
    mdx::DictionaryResult built;
    if (m_build) {
        built = m_build->Finish(request, listener);
    } else {
        m_keys = m_withExtraKeys ? std::make_unique<DictionaryKeys>() : nullptr;
        mdx::DictionaryRequest own = request;
        own.extraKeys = m_keys.get();
        built = mdx::BuildDictionary(own, listener);
    }
    m_build.reset();
    m_keys.reset();
    return built;
}

}  // namespace folion
