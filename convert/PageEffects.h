// What converting a page does to the run besides writing its entry: the problems it meets, what
// it adds to the counts, the headwords it gives, the data files it uses, and whether it is to go
// on at all. A page converted in its turn has them take effect at once (RunEffects); one
// converted ahead, on the run's second thread, holds them (HeldEffects) until every page before
// it has taken effect, so that the run tells and counts exactly what one thread would, in the
// same order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/ConversionListener.h"
#include "convert/RunReporter.h"
#include "text/WideText.h"

namespace folion {

class PageEffects {
public:
    virtual ~PageEffects() = default;
    virtual void Report(Problem problem) = 0;
    // How many problems this page has reported so far.
    virtual std::int64_t Reported() const = 0;
    // Throws RunStopped when the page is to go no further.
    virtual void CheckForStop() = 0;
    // The counts of the pages and entries, which a page adds to.
    virtual ConversionProgress& Progress() = 0;
    // The page listed at `page`, at `pagePath`, gave `headword` in its entry.
    virtual void GaveHeadword(const WideText& headword, std::size_t page,
                              const WideText& pagePath) = 0;
    // A reference of the page names the data file listed at `file`.
    virtual void UsedDataFile(std::size_t file) = 0;
};

}  // namespace folion
