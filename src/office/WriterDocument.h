// The one open document and what the protocol does with it, through LibreOffice's API.
#pragma once

#include "Protocol.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace office {

class Office;

class WriterDocument
{
public:
    // Loads a private copy of `path`. Throws std::runtime_error with a plain message (no file name).
    WriterDocument(Office& office, const std::filesystem::path& path);
    ~WriterDocument();
    WriterDocument(const WriterDocument&) = delete;
    WriterDocument& operator=(const WriterDocument&) = delete;

    Fields describe();
    Fields people();
    void unprotect();
    void setTracking(bool on);
    int frameCount();
    void removeFrame(int index);
    void applyAll(bool accept);
    int changeCount();
    void store(const std::filesystem::path& path);
    std::string text();

private:
    struct Protection
    {
        std::string kind = "none";
        bool password = false;
    };
    void load();
    void closeModel();
    void storeAs(const std::filesystem::path& file);
    Protection protection();
    css::uno::Reference<css::beans::XPropertySet> settings();
    std::vector<css::uno::Reference<css::beans::XPropertySet>> protectedSections();
    bool tracking();
    int commentCount();
    Fields changeKinds();
    css::uno::Reference<css::container::XIndexAccess> frames();

    Office& m_office;
    std::string m_format;
    rtl::OUString m_filter;
    std::filesystem::path m_copy;
    bool m_loadReadonly = false;
    css::uno::Reference<css::frame::XModel> m_model;
};

} // namespace office
