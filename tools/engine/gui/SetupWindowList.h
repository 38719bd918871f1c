#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SetupWindows.h"

class QSize;

namespace Morvane {

class CEngineLog;
class CGuiLoop;
class CPageWatch;
class CSetupWindow;

// The engine's settings windows, drawn with Qt on the display: requests from any thread
// are handed to the GUI loop, where the windows are made, follow their pages' size and go
// with their pages or their hosts.
class CSetupWindowList : public ISetupWindows {
public:
    CSetupWindowList(CGuiLoop& loop, CEngineLog& log);
    CSetupWindowList(const CSetupWindowList&) = delete;
    CSetupWindowList& operator=(const CSetupWindowList&) = delete;
    // On the GUI loop's thread, after its loop ended.
    ~CSetupWindowList() override;

    void Show(SetupPage page) override;
    void ShowValues(std::uint32_t host, const std::string& macroId, const VarValues& values) override;
    void CommitEdits(std::uint32_t host, const std::string& macroId) override;
    void CloseHost(std::uint32_t host) override;

private:
    // The GUI loop's thread from here on.
    void Open(SetupPage page);
    template <typename Predicate>
    void CloseWhere(Predicate closes);
    void UnwatchIfUnused(std::uint32_t page);
    void ApplyValues();
    void OnPageResized(std::uint32_t window, QSize size);
    void OnPageDestroyed(std::uint32_t window);

    CGuiLoop& loop_;
    CEngineLog& log_;
    std::unique_ptr<CPageWatch> watch_;  // made with the first window, when Qt is up
    std::vector<std::unique_ptr<CSetupWindow>> windows_;

    // Values that came while the loop was busy: only the latest per host and macro is
    // shown, so a run that sets a variable in a tight loop does not flood the loop.
    std::mutex valuesMutex_;
    bool shown_ = false;  // a window was asked for, so Qt runs
    std::map<std::pair<std::uint32_t, std::string>, VarValues> pendingValues_;
};

}  // namespace Morvane
