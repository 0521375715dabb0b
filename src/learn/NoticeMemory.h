#pragma once
// What the learner has been told about progress files since the program
// started: each file's notice is shown once, whichever window meets it first.
#include <set>
#include <string>

namespace velix::learn {

class NoticeMemory {
  public:
    // True the first time for this file, false afterwards.
    bool firstTime(const std::string& progressPath) { return told_.insert(progressPath).second; }

  private:
    std::set<std::string> told_;
};

} // namespace velix::learn
