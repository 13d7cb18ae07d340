/*
 * Turns reports into prefixed text lines; std::endl flushes each one, so a program reading the
 * output through a pipe sees it without delay.
 */
#include "converter/ProgressInfo.h"

#include <iostream>

ProgressInfo::ProgressInfo(bool verbose_) : verbose(verbose_) {}

void ProgressInfo::progress(int value) {
    if (verbose) std::cout << "prg:" << value << std::endl;
}

void ProgressInfo::message(const std::string& text) {
    if (verbose) std::cout << "msg:" << text << std::endl;
}

void ProgressInfo::info(const std::string& key, const std::string& value) {
    if (verbose) std::cout << "info:" << key << "=" << value << std::endl;
}
