/*
 * Replays what one page held into the run: problems and headwords first, in the order they came,
 * then its counts and used files.
 */
#include "convert/HeldEffects.h"

namespace folion {

void HeldPageEffects::TakeEffect(PageEffects& run) {
    for (Event& event : m_events) {
        if (event.problem) {
            // Moved out, so what was held can take effect only once.
            run.Report(std::move(*event.problem));
        } else {
            run.GaveHeadword(event.headword, event.page, event.pagePath);
        }
    }
    ConversionProgress& progress = run.Progress();
    progress.pages += m_progress.pages;
    progress.entries += m_progress.entries;
    progress.pageBytes += m_progress.pageBytes;
    for (std::size_t file : m_usedFiles)
        run.UsedDataFile(file);
}

}  // namespace folion
