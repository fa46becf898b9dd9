// The report generator's side of the report interface's exchange, for
// tests: lists the servers' objects, asks an object's items as the
// generator asks them and pokes the generator's file events.  It runs in
// the test's own process (the stand-in generator program, vtrptgen32_test,
// does the same from another process).
#pragma once

#include "vtrpt32.h"

#include <string>
#include <vector>

namespace rpttest {

class ReportClient {
public:
    ReportClient() { DdeInitialize(&m_inst, callback, APPCMD_CLIENTONLY, 0); }
    ~ReportClient()
    {
        for (HSZ h : m_strings)
            DdeFreeStringHandle(m_inst, h);
        DdeUninitialize(m_inst);
    }
    ReportClient(const ReportClient&) = delete;
    ReportClient& operator=(const ReportClient&) = delete;

    HSZ str(const char* text)
    {
        m_strings.push_back(DdeCreateStringHandle(m_inst, text, CP_WINANSI));
        return m_strings.back();
    }
    HCONV connect(const char* service, const char* topic)
    {
        return DdeConnect(m_inst, str(service), str(topic), nullptr);
    }
    // An object's conversation, or null when nobody serves it.
    HCONV object(const char* service) { return connect(service, "Data Objects"); }
    // The answer's bytes; "<none>" without data.
    std::string request(HCONV conv, const char* item, UINT format = CF_TEXT)
    {
        HDDEDATA d = DdeClientTransaction(nullptr, 0, conv, str(item), format, XTYP_REQUEST, 5000, nullptr);
        if (!d)
            return "<none>";
        DWORD size = 0;
        const char* p = reinterpret_cast<const char*>(DdeAccessData(d, &size));
        std::string out(p ? p : "", p ? size : 0);
        DdeFreeDataHandle(d);
        return out;
    }
    // The answer up to its terminator.
    std::string text(HCONV conv, const char* item, UINT format = CF_TEXT)
    {
        const std::string bytes = request(conv, item, format);
        return bytes.substr(0, bytes.find('\0'));
    }
    // The services of this process's registered objects, each followed by
    // ";" ("<none>" without objects, "<no server>" before the first
    // registration or after the servers' end).
    std::string services()
    {
        HCONV server = connect("Report Generator", "Data Servers");
        if (!server)
            return "<no server>";
        const std::string list = text(server, "Data Objects");
        DdeDisconnect(server);
        return list;
    }
    // How many times the service is listed.
    size_t listed(const std::string& service)
    {
        const std::string list = ";" + services();
        size_t n = 0;
        for (size_t at = list.find(";" + service + ";"); at != std::string::npos;
             at = list.find(";" + service + ";", at + 1))
            ++n;
        return n;
    }
    DWORD poke(HCONV conv, const char* item, const std::string& data)
    {
        DWORD status = 0;
        DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())), static_cast<DWORD>(data.size()),
            conv, str(item), CF_TEXT, XTYP_POKE, 5000, &status);
        return status;
    }

private:
    static HDDEDATA CALLBACK callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }
    DWORD m_inst = 0;
    std::vector<HSZ> m_strings;
};

} // namespace rpttest
