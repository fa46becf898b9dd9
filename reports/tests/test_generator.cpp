// A stand-in for the report generator in the tests: the generator's side
// of the report interface's data exchange, driven by a script.  Never
// installed.
//
//   vtrptgen32_test [ARGUMENT]
//
// ARGUMENT is what the report interface starts the generator with: an
// empty text (a macro started it) or a report file.  The script is the
// file named by VT_RPTGEN_SCRIPT, one command a line (default: "connect",
// "startack", "serve 60000"); what happens is appended to the file named by
// VT_RPTGEN_LOG, one line each:
//
//   connect        connects to every "Report Generator" server, reads each
//                  one's services, starts the "Report Action" advise link,
//                  connects to every service and reads its acknowledgement
//                  window; logs "services <list>" per server
//   startack       after a start with an empty argument acknowledges 1; with
//                  a file, acknowledges the file's load: 0 when its name
//                  holds "missing", else 1
//   dump DIR       for every item of every service: availability, caption
//                  and data (tables as CF_OEMTEXT, pictures as
//                  CF_METAFILEPICT) into DIR/<service>.<item>.data; logs
//                  "item <service>/<item> <kind> <True|False> <caption> <bytes>"
//   time SERVICE ITEM N  requests the table item N times, 50 ms apart; logs
//                  "time <ms> <bytes>" for each
//   poke ITEM [TEXT]  pokes every server (without TEXT: the item's name)
//   unadvise       ends the advise link
//   noack          actions from now on are logged and never acknowledged
//   serve MS       serves actions for MS milliseconds, or until every server
//                  it connected to has ended
//   exit           ends its exchange instance and the program
//   crash          ends the program at once, telling nobody
//
// An action is logged "action <text>" and acknowledged to the window of
// the process that sent it: Show, Close, Print and Save with 1, New and Open
// with 0 when the argument holds "missing", else 1, any other word with 0.
#include "vtrpt32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

DWORD g_inst = 0;
HCONVLIST g_list = nullptr;
std::map<HCONV, HWND> g_ackOf; // list conversation -> acknowledgement window of its process
bool g_noAck = false;
int g_servers = 0; // "Report Generator" conversations that have not ended
FILE* g_log = nullptr;

void logLine(const std::string& line)
{
    if (!g_log)
        return;
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

HSZ str(const char* text)
{
    return DdeCreateStringHandle(g_inst, text, CP_WINANSI);
}

// The answer's bytes, or nothing.
bool request(HCONV conv, const char* item, UINT format, std::string* out, DWORD timeout = 2000)
{
    HSZ hsz = str(item);
    HDDEDATA d = DdeClientTransaction(nullptr, 0, conv, hsz, format, XTYP_REQUEST, timeout, nullptr);
    DdeFreeStringHandle(g_inst, hsz);
    if (!d)
        return false;
    DWORD size = 0;
    const char* p = reinterpret_cast<const char*>(DdeAccessData(d, &size));
    out->assign(p ? p : "", p ? size : 0);
    DdeFreeDataHandle(d);
    return true;
}

std::string untilNul(const std::string& s)
{
    return s.substr(0, s.find('\0'));
}

void acknowledge(HWND window, bool done)
{
    if (window)
        PostMessage(window, MSG_REPORT_ACK, done ? 1 : 0, 0);
}

HDDEDATA CALLBACK callback(UINT type, UINT, HCONV conv, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_DISCONNECT && g_ackOf.count(conv)) {
        --g_servers;
        logLine("server gone");
    }
    if (type != XTYP_ADVDATA)
        return nullptr;
    DWORD size = 0;
    const char* p = reinterpret_cast<const char*>(DdeAccessData(data, &size));
    const std::string text = p ? std::string(p, strnlen(p, std::min<DWORD>(size, RPT_MAX_ACTION))) : "";
    logLine("action " + text);
    if (g_noAck)
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    const std::string word = text.substr(0, text.find(' '));
    const std::string argument = text.find(' ') == std::string::npos ? "" : text.substr(text.find(' ') + 1);
    bool done = false;
    if (word == "Show" || word == "Close" || word == "Print" || word == "Save")
        done = true;
    else if (word == "New" || word == "Open")
        done = argument.find("missing") == std::string::npos;
    acknowledge(g_ackOf[conv], done);
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
}

void pump(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Until the time is up or every server it connected to has ended.
    while (std::chrono::steady_clock::now() < end && (g_servers > 0 || g_ackOf.empty())) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        usleep(2000);
    }
}

std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        if (!part.empty())
            out.push_back(part);
    return out;
}

struct Service {
    std::string name;
    HCONV conv = nullptr;
};
std::vector<Service> g_services;

void connectAll()
{
    HSZ service = str("Report Generator"), topic = str("Data Servers");
    g_list = DdeConnectList(g_inst, service, topic, g_list, nullptr);
    DdeFreeStringHandle(g_inst, service);
    DdeFreeStringHandle(g_inst, topic);
    HSZ action = str("Report Action");
    for (HCONV c = DdeQueryNextServer(g_list, nullptr); c; c = DdeQueryNextServer(g_list, c)) {
        ++g_servers;
        g_ackOf[c] = nullptr;
        std::string list;
        request(c, "Data Objects", CF_TEXT, &list);
        list = untilNul(list);
        logLine("services " + list);
        DdeClientTransaction(nullptr, 0, c, action, CF_TEXT, XTYP_ADVSTART | XTYPF_ACKREQ, 2000, nullptr);
        HSZ topicObjects = str("Data Objects");
        for (const std::string& name : split(list, ';')) {
            HSZ s = str(name.c_str());
            Service entry {name, DdeConnect(g_inst, s, topicObjects, nullptr)};
            DdeFreeStringHandle(g_inst, s);
            std::string ack;
            if (entry.conv && request(entry.conv, "Macro Ack Window", CF_TEXT, &ack) && !g_ackOf[c])
                g_ackOf[c]
                    = vtHandleFromId<HWND>(static_cast<uint32_t>(std::strtoul(untilNul(ack).c_str(), nullptr, 16)));
            g_services.push_back(entry);
        }
        DdeFreeStringHandle(g_inst, topicObjects);
    }
    DdeFreeStringHandle(g_inst, action);
    logLine("connected " + std::to_string(g_servers));
}

void dump(const std::string& folder)
{
    for (const Service& s : g_services) {
        std::string list;
        if (!s.conv || !request(s.conv, "Data Objects", CF_TEXT, &list))
            continue;
        for (const std::string& entry : split(untilNul(list), ';')) {
            const std::vector<std::string> fields = split(entry, ',');
            if (fields.size() != 4)
                continue;
            const std::string& item = fields[0];
            const int kind = std::atoi(fields[3].c_str());
            std::string available, caption, data;
            request(s.conv, item.c_str(), RPT_FORMAT_AVAILABILITY, &available);
            request(s.conv, item.c_str(), CF_TEXT, &caption);
            const bool got
                = request(s.conv, item.c_str(), kind == RPT_KIND_TABLE ? CF_OEMTEXT : CF_METAFILEPICT, &data, 10000);
            std::ofstream(folder + "/" + s.name + "." + item + ".data", std::ios::binary) << data;
            logLine("item " + s.name + "/" + item + " " + std::to_string(kind) + " " + untilNul(available) + " "
                + untilNul(caption) + " " + (got ? std::to_string(data.size()) : "none"));
        }
    }
}

void poke(const std::string& item, const std::string& text)
{
    HSZ hsz = str(item.c_str());
    for (HCONV c = DdeQueryNextServer(g_list, nullptr); c; c = DdeQueryNextServer(g_list, c)) {
        DWORD status = 0;
        DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
            static_cast<DWORD>(text.size() + 1), c, hsz, CF_TEXT, XTYP_POKE, 1000, &status);
        logLine("poked " + item + " " + std::to_string(status));
    }
    DdeFreeStringHandle(g_inst, hsz);
}

void unadvise()
{
    HSZ action = str("Report Action");
    for (HCONV c = DdeQueryNextServer(g_list, nullptr); c; c = DdeQueryNextServer(g_list, c))
        DdeClientTransaction(nullptr, 0, c, action, CF_TEXT, XTYP_ADVSTOP, 1000, nullptr);
    DdeFreeStringHandle(g_inst, action);
    logLine("unadvised");
}

} // namespace

int main(int argc, char** argv)
{
    // A program of its own: it holds none of its starter's streams open.
    if (int null = open("/dev/null", O_RDWR); null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    if (const char* log = std::getenv("VT_RPTGEN_LOG"))
        g_log = std::fopen(log, "a");
    const bool withArgument = argc > 1;
    const std::string argument = withArgument ? argv[1] : "";
    logLine("pid " + std::to_string(getpid()));
    logLine("started " + std::string(withArgument ? "[" + argument + "]" : "-"));
    if (DdeInitialize(&g_inst, callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return 3;
    std::vector<std::string> script = {"connect", "startack", "serve 60000"};
    if (const char* file = std::getenv("VT_RPTGEN_SCRIPT")) {
        script.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                script.push_back(line);
    }
    for (const std::string& line : script) {
        const std::string word = line.substr(0, line.find(' '));
        const std::string rest = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        if (word == "connect") {
            connectAll();
        } else if (word == "startack") {
            HWND first = g_ackOf.empty() ? nullptr : g_ackOf.begin()->second;
            if (HCONV c = DdeQueryNextServer(g_list, nullptr))
                first = g_ackOf[c];
            if (withArgument)
                acknowledge(first, argument.empty() || argument.find("missing") == std::string::npos);
        } else if (word == "dump") {
            dump(rest);
        } else if (word == "time") {
            std::istringstream in(rest);
            std::string service, item;
            int rounds = 0;
            in >> service >> item >> rounds;
            for (const Service& entry : g_services)
                if (entry.name == service && entry.conv)
                    for (int i = 0; i < rounds; ++i) {
                        // As a generator takes a table: the data read where it is.
                        HSZ hsz = str(item.c_str());
                        const auto start = std::chrono::steady_clock::now();
                        HDDEDATA d = DdeClientTransaction(
                            nullptr, 0, entry.conv, hsz, CF_OEMTEXT, XTYP_REQUEST, 60000, nullptr);
                        DWORD size = 0;
                        const bool got = d && DdeAccessData(d, &size);
                        const double ms
                            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                  .count();
                        DdeFreeDataHandle(d);
                        DdeFreeStringHandle(g_inst, hsz);
                        logLine("time " + std::to_string(ms) + " " + (got ? std::to_string(size) : "none"));
                        pump(50);
                    }
        } else if (word == "poke") {
            const std::string item = rest.substr(0, rest.find(' '));
            poke(item, rest.find(' ') == std::string::npos ? item : rest.substr(rest.find(' ') + 1));
        } else if (word == "unadvise") {
            unadvise();
        } else if (word == "noack") {
            g_noAck = true;
        } else if (word == "serve") {
            pump(std::atoi(rest.c_str()));
        } else if (word == "crash") {
            logLine("crash");
            _exit(4);
        } else if (word == "exit") {
            break;
        }
    }
    logLine("exit");
    DdeUninitialize(g_inst);
    return 0;
}
