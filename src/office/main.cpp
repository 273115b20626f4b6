// corvanel-office: drives one headless LibreOffice for the engine, one request per line on stdin, one
// reply per line on stdout.
#include "Office.h"
#include "Protocol.h"
#include "WriterDocument.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>

namespace {

using office::Fields;

// Flushes each reply so the engine sees it at once; the line already ends with its newline.
void reply(const std::string& line)
{
    std::cout << line << std::flush;
}

// The whole text must be consumed: "3" gives 3, "3x" stops after one character, and "" or an
// out-of-range value makes stoi throw; each of these becomes the same error.
int number(const std::string& text)
{
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw std::runtime_error("\"" + text + "\" is not a number");
    return value;
}

// Holds at most one open document; every request but open and close needs one.
struct Session
{
    office::Office& office;
    std::unique_ptr<office::WriterDocument> document;

    office::WriterDocument& open()
    {
        if (!document)
            throw std::runtime_error("no document is open");
        return *document;
    }

    // The reply to one request; an exception is the error reply.
    std::string handle(const std::vector<std::string>& request)
    {
        const std::string& verb = request[0];
        // argument(i) throws when the request has fewer than i+1 fields, which becomes the error
        // reply.
        const auto argument = [&request](std::size_t i) -> const std::string& {
            if (request.size() <= i)
                throw std::runtime_error("the request lacks an argument");
            return request[i];
        };
        if (verb == "open") {
            // The old document is closed first because both copies can use the same scratch name,
            // and destroying the old one after the new load would delete the new copy. If the new
            // open throws, no document stays open.
            document.reset();
            document = std::make_unique<office::WriterDocument>(office, argument(1));
            return office::okReply(document->describe());
        }
        if (verb == "unprotect") {
            open().unprotect();
            return office::okReply();
        }
        if (verb == "tracking") {
            open().setTracking(number(argument(1)) != 0);
            return office::okReply();
        }
        if (verb == "remove-frame") {
            open().removeFrame(number(argument(1)));
            return office::okReply({{"frames", std::to_string(open().frameCount())}});
        }
        if (verb == "apply") {
            const std::string& mode = argument(1);
            if (mode != "accept" && mode != "reject")
                throw std::runtime_error("the mode must be accept or reject");
            open().applyAll(mode == "accept");
            return office::okReply({{"changes", std::to_string(open().changeCount())}});
        }
        if (verb == "store") {
            open().store(argument(1));
            return office::okReply();
        }
        if (verb == "people")
            return office::okReply(open().people());
        if (verb == "text")
            return office::okReply({{"text", open().text()}});
        if (verb == "close") {
            document.reset();
            return office::okReply();
        }
        throw std::runtime_error("unknown request \"" + verb + "\"");
    }
};

// Accepts exactly one option, --soffice, followed by the path.
std::string soffice(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--soffice")
        return argv[2];
    throw std::runtime_error("usage: corvanel-office --soffice /path/to/soffice");
}

} // namespace

int main(int argc, char** argv)
{
    // Asks Linux to send this process SIGTERM when its parent dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    office::endOfficeOnSignals();
    // A reader that went away must not kill us before the office is ended.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<office::Office> office;
    try {
        office = std::make_unique<office::Office>(soffice(argc, argv));
    } catch (const std::exception& e) {
        // A startup failure is reported as a fatal line with the escaped message instead of an ok
        // or error reply, and no ready line follows.
        std::cout << "fatal\t" << office::escapeField(e.what()) << '\n' << std::flush;
        return 1;
    }
    reply("ready\n");

    Session session{*office, nullptr};
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto request = office::parseLine(line);
        // quit ends the loop only when the line parses; a badly escaped line gets an error reply
        // instead.
        if (request && (*request)[0] == "quit")
            break;
        try {
            if (!request)
                throw std::runtime_error("the request is badly escaped");
            reply(session.handle(*request));
        } catch (const css::lang::DisposedException&) {
            // The office is gone: ending here tells the engine, which starts a new bridge.
            std::cerr << "corvanel-office: the connection to LibreOffice was lost\n";
            return 1;
        } catch (const css::uno::Exception& e) {
            reply(office::errorReply("LibreOffice failed: " + std::string(e.Message.toUtf8().getStr())));
        } catch (const std::exception& e) {
            reply(office::errorReply(e.what()));
        }
    }
    // Reached on quit or end of input: the document is closed while the office still runs, and
    // only then is the office shut down.
    session.document.reset();
    office->shutDown();
    return 0;
}
