// The plain list of document paths.
#include "doclist/DocumentList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DocumentList, KeepsOrderDuplicatesAndOneBasedIndexes)
{
    // Indexes are 1-based and duplicates are kept. contains compares case-sensitively. text(0) and
    // text(count + 1) throw std::out_of_range, and remove(1) drops the first entry.
    doclist::DocumentList list;
    list.append("/a.docx");
    list.append("/b.docx");
    list.append("/a.docx");
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.text(1), "/a.docx");
    EXPECT_EQ(list.text(3), "/a.docx");
    EXPECT_TRUE(list.contains("/b.docx"));
    EXPECT_FALSE(list.contains("/B.docx"));
    list.exchange(1, 2);
    EXPECT_EQ(list.text(1), "/b.docx");
    list.remove(1);
    EXPECT_EQ(list.paths(), (std::vector<std::string>{"/a.docx", "/a.docx"}));
    EXPECT_THROW(list.text(0), std::out_of_range);
    EXPECT_THROW(list.text(3), std::out_of_range);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
}

} // namespace
