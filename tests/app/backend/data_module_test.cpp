// Modules in the data folder: the entry point of one that is there, none (and no crash) for a
// missing module or a missing entry.
#include "app/backend/data_module.h"
#include "modules/pdf/interface/pdf_module_api.h"

#include <gtest/gtest.h>

namespace data_module_test {

using namespace kestrin::backend;

TEST(DataModule, ResolvesTheEntryOfAModuleThatIsThereAndNothingElse)
{
    EXPECT_NE(loadDataModuleEntry(kPdfModuleFile, kPdfModuleEntry), nullptr);
    EXPECT_EQ(loadDataModuleEntry(kPdfModuleFile, "kestrinNoSuchEntry"), nullptr);
    EXPECT_EQ(loadDataModuleEntry("libkestrin_no_such_module.so", kPdfModuleEntry), nullptr);
}

}  // namespace data_module_test
