/*
 * Carries out the engine start, which is one attempt followed by one retry, and then sends every
 * later request through client_. started_ is set only by a successful Start, and AddMacro,
 * RunMacro and StopMacro do nothing until it is set. macros_ is filled by AddMacro in call order
 * and read by Find, FindMacro, SetMacroHotkeys and GetSetupWindowSize. engineEnded_ is guarded by
 * endedMutex_ because the client's error callback reads it on a transport thread.
 */
#include "engine/MacroHelper.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/MessageTypes.h"
#include "engine/RunnerLauncher.h"
#include "ipc/IpcCodes.h"
#include "plat/sys/QuitRequest.h"
#include "plat/sys/Resources.h"

namespace VornClient {

using namespace VornProto;

CMacroHelper& CMacroHelper::GetInstance()
{
    // The launcher holds the verify-key lock. Made first, it is destroyed after the helper
    // at exit, so the engine hears the unregistration before it sees the lock go.
    CRunnerLauncher::Instance();
    static CMacroHelper instance;
    return instance;
}

CMacroHelper::CMacroHelper(std::uint32_t hostId) : client_(hostId)
{
    // Peer-exit errors that come before registration are ignored here. An exit after registration
    // reaches the engine-ended callback.
    client_.SetErrorCallback([this](int code) {
        // An engine that dies while it is being registered with fails that registration,
        // which the start retries; only the end of the engine registered with is news.
        if (code != Common::IPC_ERR_PEER_EXIT || !client_.IsRegistered())
            return;
        // The callback is copied under the lock and called outside it, so a callback that calls
        // SetEngineEndedCallback cannot deadlock, and a concurrent reset cannot destroy the
        // function while it runs.
        std::function<void()> ended;
        {
            std::lock_guard lock(endedMutex_);
            ended = engineEnded_;
        }
        if (ended)
            ended();
    });
}

CMacroHelper::~CMacroHelper()
{
    // The engine may end once we have gone: nobody is told of it any more, least of all a
    // window that static destruction may already have taken.
    SetEngineEndedCallback(nullptr);
    // Unregistration is sent only when Start succeeded; the records are then dropped.
    if (started_)
        client_.Unregister();
    macros_.clear();
}

void CMacroHelper::SetEngineEndedCallback(std::function<void()> callback)
{
    std::lock_guard lock(endedMutex_);
    engineEnded_ = std::move(callback);
}

void CMacroHelper::SetEngineNoticeCallbacks(std::function<void(const std::string&, int)> status,
                                            std::function<void(const std::string&)> tip)
{
    // Status notices go to `status`, and every other notice type goes to `tip`. A null callback
    // drops its kind, and calling this again replaces both callbacks.
    client_.SetNoticeCallback([status = std::move(status), tip = std::move(tip)](const EngineNotice& notice) {
        if (notice.type == MT_NOTICE_MACRO_STATUS) {
            if (status)
                status(notice.macroId, notice.status);
        } else if (tip) {
            tip(notice.tip);
        }
    });
}

bool CMacroHelper::Attempt()
{
    // Short-circuits: with no launch step, or a launch that fails, Init and Register are never
    // reached.
    return runner_.launch && runner_.launch() && client_.Init() && client_.Register();
}

bool CMacroHelper::Start(int hotkeyMode, std::uint32_t stopAllHotkey)
{
    bool up = Attempt();
    // Only one retry is made, after the stuck runner is ended and 100 ms have passed, and none
    // once a quit has been requested.
    if (!up && !plat::QuitRequested()) {
        if (runner_.terminate)
            runner_.terminate();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        up = Attempt();
    }
    bool enabled = false;
    // The engine counts as started only when the hotkeys were also enabled; hotkeyMode_ keeps its
    // old value otherwise.
    if (up && client_.EnableHotkey(hotkeyMode, stopAllHotkey) == Common::IPC_OK) {
        hotkeyMode_ = hotkeyMode;
        enabled = true;
    }
    client_.SetAutoConfirm(true);
    started_ = enabled;
    return started_;
}

bool CMacroHelper::AddMacro(const std::string& macroFile, bool isEncoded)
{
    if (!started_)
        return false;
    _AddMacro_A answer;
    if (client_.AddMacro(macroFile, isEncoded ? MDT_FILE_CODE : MDT_FILE_TEXT, answer) != Common::IPC_OK)
        return false;
    // Records are appended in call order. If two records share a macro_id, Find and everything
    // built on it see only the first.
    macros_.push_back(MacroRecord::FromMacroInfo(answer.macro_info()));
    return true;
}

bool CMacroHelper::RunMacro(const std::string& macroId)
{
    if (!started_)
        return false;
    // The report runs before the send and also when the send fails, but not when the helper has
    // not started.
    if (macroRunReport_)
        macroRunReport_();
    return client_.RunMacro(macroId) == Common::IPC_OK;
}

bool CMacroHelper::StopMacro(const std::string& macroId, int mode)
{
    if (!started_)
        return false;
    // For example, mode 2 calls StopAllMacro(false). `macroId` is used only in mode 0.
    const int code = mode == 0 ? client_.StopMacro(macroId) : client_.StopAllMacro(mode == 1);
    return code == Common::IPC_OK;
}

bool CMacroHelper::ShowSetupWindow(const std::string& macroId, std::uint32_t window, int left,
                                   int top, int right, int bottom)
{
    // The handle is narrowed to 32 bits. The column titles and the prompt are loaded from the
    // resources on each call, and debug is always off.
    _ShowSetupWindow_R request;
    request.set_hwnd(static_cast<std::int32_t>(window));
    request.set_left(left);
    request.set_top(top);
    request.set_right(right);
    request.set_bottom(bottom);
    request.set_macro_id(macroId);
    request.set_list_column_1(plat::res::LoadString(kListColumn1String));
    request.set_list_column_2(plat::res::LoadString(kListColumn2String));
    request.set_no_user_var_prompt(plat::res::LoadString(kNoUserVarString));
    request.set_debug(false);
    return client_.ShowSetupWindow(request) == Common::IPC_OK;
}

bool CMacroHelper::SetMacroHotkeys(std::uint32_t begin, std::uint32_t pause, std::uint32_t stop,
                                   const std::string& macroId)
{
    const MacroRecord* stored = Find(macroId);
    // For example, a stored begin key of 0x41 with modifiers 2 compares equal to a begin of
    // 0x00020041; with pause and stop also unchanged, nothing is sent.
    if (!stored || (stored->BeginHotkey() == begin && stored->PauseHotkey() == pause &&
                    stored->StopHotkey() == stop))
        return false;
    // Only a copy is changed; the record in macros_ is not updated here.
    MacroRecord changed = *stored;
    changed.SetHotkeys(begin, pause, stop);
    // The engine applies only the fields alter_flag names: enable and the three hotkeys.
    constexpr std::uint32_t kAlterEnableAndHotkeys = 0x01 | 0x04 | 0x08 | 0x10;
    _MacroInfo info;
    info.set_macro_id(changed.macro_id);
    info.set_alter_flag(kAlterEnableAndHotkeys);
    info.set_enable(changed.enable != 0);
    info.set_begin_hotkey(changed.begin_hotkey);
    info.set_begin_hotkey_mod(changed.begin_hotkey_mod);
    info.set_pause_hotkey(changed.pause_hotkey);
    info.set_pause_hotkey_mod(changed.pause_hotkey_mod);
    info.set_stop_hotkey(changed.stop_hotkey);
    info.set_stop_hotkey_mod(changed.stop_hotkey_mod);
    return client_.SetMacro(info) == Common::IPC_OK;
}

SetupWindowRect CMacroHelper::GetSetupWindowSize() const
{
    // Sizes beyond int are nonsense from the engine; they must not turn negative.
    const auto asInt = [](std::uint32_t size) {
        // For example, 0x80000000 becomes INT_MAX instead of a negative width.
        return static_cast<int>(std::min<std::uint32_t>(size, std::numeric_limits<int>::max()));
    };
    // Starts at the 605 × 246 minimum and grows to the largest record; records of 500 × 300 and
    // 700 × 200 give right 700 and bottom 300. left and top stay 0.
    SetupWindowRect rect {0, 0, kMinSetupWidth, kMinSetupHeight};
    for (const auto& record : macros_) {
        rect.right = std::max(rect.right, asInt(record.vornui_width));
        rect.bottom = std::max(rect.bottom, asInt(record.vornui_height));
    }
    return rect;
}

// A linear search that returns the first match. The pointer is valid only until macros_ next
// grows, because push_back may reallocate.
const MacroRecord* CMacroHelper::Find(const std::string& macroId) const
{
    const auto found = std::find_if(macros_.begin(), macros_.end(),
                                    [&](const MacroRecord& record) { return record.macro_id == macroId; });
    return found == macros_.end() ? nullptr : &*found;
}

bool CMacroHelper::FindMacro(const std::string& macroId, MacroRecord& record) const
{
    const MacroRecord* found = Find(macroId);
    // On a miss, `record` is left as the caller passed it.
    if (found)
        record = *found;
    return found != nullptr;
}

int CMacroHelper::GetSetupUiType(const std::string& macroId) const
{
    const MacroRecord* found = Find(macroId);
    return found ? found->setup_ui_type : -1;
}

// This forward and the ones below it are true only for IPC_OK.
bool CMacroHelper::FlipMacroState(const std::string& macroId)
{
    return client_.FlipMacroState(macroId) == Common::IPC_OK;
}

bool CMacroHelper::SaveOrRestroeVornUIAttr(const std::string& macroId, bool isSave)
{
    return client_.SaveOrRestroeVornUIAttr(macroId, isSave) == Common::IPC_OK;
}

bool CMacroHelper::SetBeep(bool on)
{
    return client_.SetBeep(on) == Common::IPC_OK;
}

bool CMacroHelper::EnableHotkey(int hotkeyMode, std::uint32_t stopAllHotkey)
{
    // Unlike Start, this does not update hotkeyMode_.
    return client_.EnableHotkey(hotkeyMode, stopAllHotkey) == Common::IPC_OK;
}

bool CMacroHelper::NotifyHostExit()
{
    return client_.NotifyHostExit() == Common::IPC_OK;
}

}  // namespace VornClient
