#pragma once
// Runs the built velkora-sim as a script would: its standard output, standard
// error and exit code, each process with files of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sim_process {

struct Result {
    std::string out;
    int exitCode;
    std::string err;
};

inline std::string readFile(const std::string& path)
{
    std::string data;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            data.append(buffer, n);
        std::fclose(file);
    }
    return data;
}

// Runs a shell command line with its standard output and error kept apart,
// in files of this process's own: the cases run in parallel processes.
inline Result runShell(const std::string& commandLine)
{
    const std::string own = ::testing::TempDir() + "velkora-sim-" + std::to_string(::getpid());
    const std::string out = own + ".stdout";
    const std::string err = own + ".stderr";
    const int status = std::system(("{ " + commandLine + "; } >" + out + " 2>" + err).c_str());
    return {readFile(out), WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(err)};
}

inline const std::string sim = VELKORA_SIM_PATH;

// The options that write the window's chart, in each form this build has.
inline std::vector<const char*> pictureOptions()
{
#ifdef VELKORA_HAS_RASTER
    return {"--svg", "--png"};
#else
    return {"--svg"};
#endif
}

// German texts with the decimal point of the C locale, whatever the caller's environment holds and
// whichever locales the system has.
inline const std::string germanEnvironment = "LANGUAGE= LC_ALL= LC_MESSAGES= LC_NUMERIC=C LANG=de_DE.UTF-8";

inline Result runSim(const std::string& arguments, const std::string& environment = "LC_ALL=C")
{
    return runShell(environment + " " + sim + " " + arguments);
}

inline std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The value text of "name": value in the JSON object.
inline std::string jsonValue(const std::string& json, const std::string& name)
{
    const auto key = json.find("\"" + name + "\": ");
    if (key == std::string::npos)
        return "<missing>";
    const auto start = key + name.size() + 4;
    const auto end = json.find_first_of(",\n}", start);
    return json.substr(start, end - start);
}

} // namespace sim_process
