// One headless LibreOffice, started as this program's child with a private throw-away profile and reached
// over a named pipe.
#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace office {

// On SIGTERM, SIGHUP and SIGINT (SIGTERM also comes when our parent dies): kill the office, remove the profile.
void endOfficeOnSignals();

class Office
{
public:
    // Throws std::runtime_error with a plain message when the office cannot be started or reached.
    explicit Office(const std::string& soffice);
    ~Office();
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    const css::uno::Reference<css::uno::XComponentContext>& context() const { return m_remote; }
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return m_desktop; }
    // A folder inside the profile for the private copies of the documents.
    std::filesystem::path scratch() const { return m_profile / "documents"; }

    // Ends the office: asks it to quit, kills what is left after a few seconds, removes the profile.
    void shutDown();

private:
    bool running();

    std::filesystem::path m_profile;
    std::string m_socket;
    pid_t m_child = -1;
    css::uno::Reference<css::uno::XComponentContext> m_local;
    css::uno::Reference<css::uno::XComponentContext> m_remote;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
};

} // namespace office
