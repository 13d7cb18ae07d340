#include "binding/JniCall.h"

#include <iostream>

#include "geometry/DiagnosticLog.h"

namespace binding {

void reportFailure(const char* function, const char* what) noexcept {
    try {
        geom::diagnosticLog() << function << " failed: " << what << std::endl;
    } catch (...) {
        // The log itself failed: there is nowhere left to say so.
    }
}

JniChars::JniChars(JNIEnv* env, jstring string) : env_(env), string_(string) {
    if (string_ != nullptr) chars_ = env_->GetStringUTFChars(string_, nullptr);
}

JniChars::~JniChars() {
    if (chars_ != nullptr) env_->ReleaseStringUTFChars(string_, chars_);
}

}  // namespace binding
