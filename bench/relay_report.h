#pragma once
// The rows of the relay benchmark: one per relay and case, the ratio between them, and whether
// the station meets its targets.

#include "relay_rig.h"

#include <string>
#include <vector>

namespace tablelink::bench {

struct CaseRow {
    int clients = 0;
    int senders = 0;
    bool flood = false;
    CaseResult station;
    CaseResult ncat;
    double stationJoin = 0;
    double ncatJoin = 0;
    bool hasStation = false;
    bool hasNcat = false;
};

std::string caseName(const CaseRow& row);
void printProgress(const std::string& relay, const CaseRow& row, const CaseResult& r);
// The whole table as Markdown, with the targets judged.
std::string markdownTable(const std::vector<CaseRow>& rows);

} // namespace tablelink::bench
