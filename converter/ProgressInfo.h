#pragma once
// Console progress listener: one machine-readable line per report on
// standard output, and only when verbose.

#include <string>

#include "converter/ProgressListener.h"

class ProgressInfo : public converter::ProgressListener {
public:
    explicit ProgressInfo(bool verbose);

    // "prg:<value>"
    void progress(int value) override;
    // "msg:<text>"
    void message(const std::string& text) override;
    // "info:<key>=<value>"
    void info(const std::string& key, const std::string& value) override;

private:
    bool verbose;
};
