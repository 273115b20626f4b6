// The LibreOffice a batch shares: one bridge program, started for the first document that needs it, reused,
// and started again after a document it failed on.
#pragma once

#include "engine/office/BridgeProcess.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine::office {

// Where the bridge program and LibreOffice are; problem says what is missing when one is.
struct Installation
{
    std::string bridge;
    std::string soffice;
    std::string problem; // empty when both are there
};

// Looks for soffice on PATH and for the bridge (CORVANEL_OFFICE_BRIDGE, beside the installed program, in
// the build tree). whatNeedsIt names the documents in the message ("Word 97 documents").
Installation FindInstallation(const std::string& whatNeedsIt);

// A request that did not get its answer. The message names no file.
class Failure : public std::runtime_error
{
public:
    enum class Kind { Unavailable, Refused, TimedOut, Stopped };
    Failure(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class Session
{
public:
    // The session of the current batch, or a new one when no batch is under way.
    static std::shared_ptr<Session> Shared();

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // Ends the bridge, if one runs.
    ~Session();

    // One document at a time: the handle is held from its open to its close. Waits while another thread's
    // document is open; throws Failure when this thread already has one open.
    std::shared_ptr<void> lockForDocument();

    // Sends the request (its fields) and returns the fields of an "ok" reply after "ok". Starts the bridge
    // when none runs. Throws Failure: Refused with the bridge's message; TimedOut and Stopped after the
    // bridge was ended (the next request starts a new one); Unavailable when it cannot be started.
    std::vector<std::string> call(const std::vector<std::string>& request, const std::string& whatNeedsIt);

    // The process group of the running bridge, or 0; for tests.
    pid_t processGroup() const;

private:
    void start(const std::string& whatNeedsIt);
    void end();

    std::mutex m_documentMutex;
    std::mutex m_ownerMutex;
    std::optional<std::thread::id> m_owner;
    std::unique_ptr<BridgeProcess> m_bridge;
    std::chrono::seconds m_timeout{120};
};

// Keeps the shared session alive while it exists: documents opened meanwhile share one bridge.
class SessionScope
{
public:
    SessionScope() : m_session(Session::Shared()) {}

private:
    std::shared_ptr<Session> m_session;
};

} // namespace engine::office
