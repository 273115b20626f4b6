/*
 * Prepares a folder holding a Python program that plays the bridge process and a soffice that
 * always exits 1, sets the environment naming them, and reads back what the program recorded. The
 * program prints ready, then answers tab-separated requests from stdin one line at a time. It
 * keeps its state files starts, groups, requests and crashed next to itself, so counts survive
 * restarts. It hangs, crashes or prints junk when the opened file's text holds hang, crash-once,
 * crash-always or garbage. ProcessGroupGone and ZombieChildren scan /proc to check that a killed
 * bridge left no running group member and that this process reaped its children.
 */
#include "support/FakeBridge.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Each start bumps the starts counter and records its process group. When exit-at-first-start
// exists, the first start exits with status 3. A sleep child is spawned in the same group and is
// killed only on quit or end of input, so a crash or hang leaves it running.
const char* const kScript = R"PY(#!/usr/bin/python3
import os, signal, subprocess, sys, time
state = os.path.dirname(os.path.abspath(__file__))
def note(name, text):
    with open(os.path.join(state, name), 'a') as f:
        f.write(text + '\n')
starts = os.path.join(state, 'starts')
count = int(open(starts).read()) if os.path.exists(starts) else 0
open(starts, 'w').write(str(count + 1))
note('groups', str(os.getpgrp()))
if count == 0 and os.path.exists(os.path.join(state, 'exit-at-first-start')):
    sys.exit(3)
# What LibreOffice would be: a child in the bridge's group.
office = subprocess.Popen(['sleep', '1000'])
def reply(text):
    sys.stdout.write(text + '\n')
    sys.stdout.flush()
reply('ready')
content, mode = '', 'none'
for line in sys.stdin:
    fields = line.rstrip('\n').split('\t')
    note('requests', line.rstrip('\n'))
    command = fields[0]
    if command == 'open':
        try:
            content = open(fields[1]).read()
        except OSError:
            reply('error\tthe file cannot be read')
            continue
        reply('ok\tformat=doc\tchanges=2\ttracking=1\tprotection=none\tpassword=0\tframes=1\tcomments=0')
    elif command == 'apply':
        if 'hang' in content:
            time.sleep(1000)
        crashed = os.path.join(state, 'crashed')
        if 'crash-once' in content and not os.path.exists(crashed):
            open(crashed, 'w').close()
            os.kill(os.getpid(), signal.SIGSEGV)
        if 'crash-always' in content:
            os.kill(os.getpid(), signal.SIGSEGV)
        if 'garbage' in content:
            reply('Traceback (most recent call last):')
            continue
        mode = fields[1]
        reply('ok\tchanges=0')
    elif command == 'remove-frame':
        reply('ok\tframes=0')
    elif command == 'store':
        open(fields[1], 'w').write(mode + ':' + content)
        reply('ok')
    elif command == 'quit':
        break
    else:
        reply('ok')
office.kill()
)PY";

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

FakeBridge::FakeBridge(const std::string& folderPath)
    : folder(folderPath), program((std::filesystem::path(folderPath) / "fake-bridge").string())
{
    std::ofstream(program) << kScript;
    const std::string soffice = (std::filesystem::path(folder) / "soffice").string();
    std::ofstream(soffice) << "#!/bin/sh\nexit 1\n";
    // owner_all replaces the permissions with read, write and execute for the owner, which both
    // scripts need to be run.
    for (const auto& file : {program, soffice})
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

std::vector<std::string> FakeBridge::environment(int timeoutSeconds) const
{
    // The folder goes first on PATH so that soffice resolves to the script that exits 1. /usr/bin
    // and /bin stay on it for python3 and sleep.
    return {"CORVANEL_OFFICE_BRIDGE=" + program, "CORVANEL_OFFICE_TIMEOUT=" + std::to_string(timeoutSeconds),
            "PATH=" + folder + ":/usr/bin:/bin"};
}

void FakeBridge::install(int timeoutSeconds) const
{
    for (const auto& entry : environment(timeoutSeconds)) {
        // Splits at the first '='. The last argument, 1, overwrites any value already set.
        const auto equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

int FakeBridge::starts() const
{
    const std::string text = readAll(folder + "/starts");
    // Before the first start the file is missing, readAll returns empty text, and the count is 0.
    return text.empty() ? 0 : std::stoi(text);
}

std::vector<int> FakeBridge::groups() const
{
    std::vector<int> found;
    std::istringstream lines(readAll(folder + "/groups"));
    // Reads whitespace-separated numbers until extraction fails, one per recorded start.
    for (int group = 0; lines >> group;)
        found.push_back(group);
    return found;
}

std::string FakeBridge::requests() const
{
    return readAll(folder + "/requests");
}

namespace {

// The fields of /proc/PID/stat after the name: state, ppid, pgrp...; empty when the process is gone.
std::vector<std::string> statFields(const std::filesystem::path& process)
{
    const std::string stat = readAll((process / "stat").string());
    // The name may hold spaces and parentheses: the fields start after its last closing parenthesis.
    const auto close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(stat.substr(close + 1));
    for (std::string field; fields.size() < 3 && rest >> field;)
        fields.push_back(field);
    return fields;
}

bool groupRuns(int group)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto fields = statFields(entry.path());
        // A group counts as running when some process has this group as its third field and is not
        // a zombie.
        if (fields.size() == 3 && fields[2] == std::to_string(group) && fields[0] != "Z")
            return true;
    }
    return false;
}

} // namespace

bool ProcessGroupGone(int group)
{
    // A killed process ends soon, not at once; an orphan left a zombie (where nobody reaps) counts as gone.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!groupRuns(group))
            return true;
        ::usleep(20000);
    }
    return false;
}

int ZombieChildren()
{
    int zombies = 0;
    const std::string parent = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto fields = statFields(entry.path());
        // Counts zombie processes whose parent is this test process, meaning children it has not
        // reaped.
        zombies += fields.size() == 3 && fields[0] == "Z" && fields[1] == parent ? 1 : 0;
    }
    return zombies;
}

} // namespace testsupport
