// The line that heads every benchmark's figures: when, and on what, they were measured.
// The same line as bench/web/machine.py, so that the README's blocks all say it alike.
#pragma once

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bench {

inline std::string machineLine() {
    std::string model = "unknown CPU", line;
    std::ifstream cpuinfo("/proc/cpuinfo");
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) model = line.substr(line.find_first_not_of(" \t", colon + 1));
            break;
        }
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    char out[256];
    std::snprintf(out, sizeof out, "measured %s on %ld cores, %s, load average %.1f at the start", date,
                  ::sysconf(_SC_NPROCESSORS_ONLN), model.c_str(), load);
    return out;
}

}  // namespace bench
