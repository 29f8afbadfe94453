// Records the fatal report's event-log entries and message boxes instead of
// making them: Wine keeps no event log, and a message box would wait for a
// person. While a recorder is installed no report reaches the system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct RecordedEvent {
    std::string source;  // the event source registered
    bool local;          // registered on the local computer (no server name)
    unsigned type, category;
    std::uint32_t event_id;
    bool user;           // a user SID was passed
    std::vector<std::string> strings;
    unsigned data_size;
    bool released;       // the source handle was deregistered afterwards
};

struct RecordedBox {
    bool owner;  // an owner window was passed
    std::string text, caption;
    unsigned type;
};

// Installed for the life of the object (nested objects share one recording).
class ReportRecorder {
public:
    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    // What was recorded since the first recorder was installed, then cleared.
    std::vector<RecordedEvent> take_events();
    std::vector<RecordedBox> take_boxes();
};

}  // namespace qvtest
