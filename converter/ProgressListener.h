#pragma once
// What a conversion reports while it runs.

#include <string>

namespace converter {

// Listeners are never deleted through this interface (the program's one
// listener lives in main's scope), hence no virtual destructor.
class ProgressListener {
public:
    // -1 when a phase starts and nothing can be measured, 100 when the run is over.
    virtual void progress(int value) = 0;
    virtual void message(const std::string& text) = 0;
    virtual void info(const std::string& key, const std::string& value) = 0;

protected:
    ~ProgressListener() = default;
};

}  // namespace converter
