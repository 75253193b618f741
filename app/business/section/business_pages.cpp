#include "app/business/section/business_pages.h"

#include "app/business/item_applications/pre_apply_pages.h"

namespace kestrin::business {

void registerBusinessPages()
{
    static const bool registered = [] {
        // Each feature folder registers its own pages here, one call per feature.
        preapply::registerItemApplicationPages();
        return true;
    }();
    (void)registered;
}

}  // namespace kestrin::business
