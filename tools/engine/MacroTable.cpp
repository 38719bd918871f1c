/*
 * Keeps the engine's macros in one vector of entries guarded by mutex_. Each entry holds the
 * parsed script, the record sent to hosts, the user variable values, the current run and the
 * settings page request. Add parses a file into an entry, and Run, Stop and Flip drive that
 * entry's CMacroRun. The variable and settings calls keep the values, the store and the page in
 * step. UpdateHotkeys rebuilds the whole binding list from the enabled entries after each change
 * that can alter hotkeys, and takes off the records any key the holder refuses.
 */
#include "MacroTable.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "EngineCodes.h"
#include "EngineLog.h"
#include "HostLink.h"
#include "SetupWindows.h"
#include "UserVarStore.h"
#include "app/HotkeyText.h"
#include "engine/MacroCodec.h"

namespace Morvane {

namespace {

// The bits of `_MacroInfo.alter_flag`.
constexpr std::uint32_t kAlterEnable = 0x01;
constexpr std::uint32_t kAlterBegin = 0x04;
constexpr std::uint32_t kAlterPause = 0x08;
constexpr std::uint32_t kAlterStop = 0x10;
// SetMacro tests only these five bits; any other bit set in alter_flag changes nothing.
constexpr std::uint32_t kAlterSpeed = 0x40;

// The number the macro language has in `_MacroInfo.macro_type` and its syntax version.
constexpr std::uint32_t kMacroType = 1;
constexpr std::uint32_t kSyntaxVersion = 1;

// Formats the file's modification time as local "YYYY-MM-DD HH:MM:SS". A file that cannot be read,
// or a failed strftime, gives an empty string, and MakeInfo stores that as it is.
std::string LastWriteTime(const std::string& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    // The file_clock time is converted to system_clock first, because only system_clock offers
    // to_time_t.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) ? text : "";
}

// Names a macro whose header gives no id: the CRC-32 of its whole text, as "m" and eight lowercase
// hex digits, so a CRC of 0x1a2b3c4d gives "m1a2b3c4d". Two files with the same text get the same
// id, so the later Add replaces the earlier macro.
std::string DerivedId(std::string_view text)
{
    const auto crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()),
                           static_cast<uInt>(text.size()));
    char id[16];
    // The id is ten characters with the terminator, so the 16-byte buffer always holds it.
    std::snprintf(id, sizeof id, "m%08lx", static_cast<unsigned long>(crc));
    return id;
}

// Builds the record that hosts see from the script header. Add calls it once per file, and
// SetMacro and DropRefusedHotkey later edit the copy kept in the entry.
VornProto::_MacroInfo MakeInfo(const std::string& id, const CMacroScript& script, const std::string& path)
{
    const MacroHeader& header = script.header;
    VornProto::_MacroInfo info;
    info.set_enable(true);
    // A repeat of 3 gives run_once false and repeat_type 0, while a repeat of 0 gives run_once
    // false and repeat_type 1.
    info.set_run_once(header.repeat == 1);
    info.set_auto_run(0);
    info.set_run_speed(header.speed);
    info.set_repeat_time(header.repeat);
    info.set_repeat_type(header.repeat == 0 ? 1 : 0);
    info.set_macro_type(kMacroType);
    info.set_script_syntax_version(kSyntaxVersion);
    info.set_begin_hotkey(header.begin.key);
    info.set_begin_hotkey_mod(header.begin.modifiers);
    info.set_pause_hotkey(header.pause.key);
    info.set_pause_hotkey_mod(header.pause.modifiers);
    info.set_stop_hotkey(header.stop.key);
    info.set_stop_hotkey_mod(header.stop.modifiers);
    info.set_macro_id(id);
    // A header without a name shows its id instead.
    info.set_macro_name(header.name.empty() ? id : header.name);
    info.set_macro_description(header.description);
    info.set_last_write_time(LastWriteTime(path));
    info.set_enable_window("");
    // 1 when the header declares user variables for a settings page, 0 when it declares none.
    info.set_setup_ui_type(header.vars.empty() ? 0 : 1);
    info.set_vornui_width(header.width);
    info.set_vornui_height(header.height);
    info.set_runner_version(kEngineVersion);
    return info;
}

// Run numbers are unique in the engine, not per host, so that log lines tell runs apart.
std::uint32_t NextRunId()
{
    // Static and atomic, so every table and thread draws from one counter. It starts at 1, so the
    // first numbers never equal the 0 that Stop reads as any run.
    static std::atomic<std::uint32_t> next {1};
    return next++;
}

// A macro's three hotkeys, as its record holds them.
struct HotkeyField {
    // Ends in a space so that it prefixes the macro id in binding names and log lines, for example
    // "pause m1a2b3c4d".
    const char* what;
    // Member pointers to the record's getters and setters, so one three-row table serves the
    // begin, pause and stop keys alike.
    std::uint32_t (VornProto::_MacroInfo::*key)() const;
    std::uint32_t (VornProto::_MacroInfo::*modifiers)() const;
    void (VornProto::_MacroInfo::*setKey)(std::uint32_t);
    void (VornProto::_MacroInfo::*setModifiers)(std::uint32_t);

    Hotkey Of(const VornProto::_MacroInfo& info) const
    {
        // The record holds 32-bit numbers, but only their low 16 bits reach the Hotkey.
        return {static_cast<std::uint16_t>((info.*key)()), static_cast<std::uint16_t>((info.*modifiers)())};
    }
    void Clear(VornProto::_MacroInfo& info) const
    {
        (info.*setKey)(0);
        (info.*setModifiers)(0);
    }
};

using Info = VornProto::_MacroInfo;
// Row indices into kHotkeyFields. The actions array in UpdateHotkeys and the field argument of
// DropRefusedHotkey use the same numbering, so the rows must stay in begin, pause, stop order.
constexpr int kBeginField = 0, kPauseField = 1, kStopField = 2;
constexpr HotkeyField kHotkeyFields[] = {
    {"begin ", &Info::begin_hotkey, &Info::begin_hotkey_mod, &Info::set_begin_hotkey, &Info::set_begin_hotkey_mod},
    {"pause ", &Info::pause_hotkey, &Info::pause_hotkey_mod, &Info::set_pause_hotkey, &Info::set_pause_hotkey_mod},
    {"stop ", &Info::stop_hotkey, &Info::stop_hotkey_mod, &Info::set_stop_hotkey, &Info::set_stop_hotkey_mod},
};

}  // namespace

// Only references are kept, so every referenced object must outlive the table; `windows` may be
// null.
CMacroTable::CMacroTable(IMacroActions& actions, CHostLink& host, const CUserVarStore& store, CEngineLog& log,
                         CHotkeyOwners::CHolder& hotkeys, ISetupWindows* windows)
    : actions_(actions), host_(host), store_(store), log_(log), hotkeys_(hotkeys), windows_(windows)
{
}

CMacroTable::~CMacroTable()
{
    {
        // Taken alone, before StopAll takes mutex_, in the order the header sets. The bindings are
        // replaced by an empty list before any run is stopped.
        std::lock_guard order(hotkeyMutex_);
        [[maybe_unused]] const auto none = hotkeys_.Set({});
    }
    StopAll();
    std::vector<std::shared_ptr<CMacroRun>> runs;
    {
        std::lock_guard lock(mutex_);
        for (Entry& entry : macros_)
            runs.push_back(std::move(entry.run));
    }
    // Joined here, outside the lock that their `set` commands take.
    runs.clear();
}

// Linear search by id. The pointer is only good while mutex_ stays held, because a push_back in
// Add can move the entries.
CMacroTable::Entry* CMacroTable::Find(const std::string& id)
{
    auto found = std::find_if(macros_.begin(), macros_.end(), [&](const Entry& entry) { return entry.id == id; });
    return found == macros_.end() ? nullptr : &*found;
}

const CMacroTable::Entry* CMacroTable::Find(const std::string& id) const
{
    // Reuses the non-const search; the entry is only read through the const pointer.
    return const_cast<CMacroTable*>(this)->Find(id);
}

plat::Result<VornProto::_MacroInfo> CMacroTable::Add(const std::string& path, bool encoded)
{
    using Failure = plat::Result<VornProto::_MacroInfo>;
    // On a read or parse error the table is left unchanged and that error is returned.
    auto file = VornMacro::ReadMacroText(path, encoded);
    if (!file)
        return Failure::Failure(file.Error());
    const std::string& text = file->text;
    auto parsed = ParseMacro(text);
    if (!parsed)
        return Failure::Failure(parsed.Error());

    Entry entry;
    // An id in the header wins; otherwise DerivedId names the macro by its text.
    entry.id = parsed->header.id.empty() ? DerivedId(text) : parsed->header.id;
    // Saved values for this id are loaded from the store before the lock is taken.
    entry.values = store_.Load(entry.id, parsed->header.vars);
    entry.info = MakeInfo(entry.id, *parsed, path);
    entry.script = std::make_shared<const CMacroScript>(std::move(*parsed));
    // Copied because entry is moved into the vector below; its id finds the entry again after
    // UpdateHotkeys.
    const VornProto::_MacroInfo info = entry.info;

    std::shared_ptr<CMacroRun> replaced;
    {
        std::lock_guard lock(mutex_);
        if (Entry* old = Find(entry.id)) {
            // The old run is taken out of the entry so that it can be stopped and destroyed once
            // the lock is released.
            replaced = std::move(old->run);
            // The page that shows the old macro shows the new one's variables.
            entry.setupWindow = std::move(old->setupWindow);
            entry.setupHost = old->setupHost;
            *old = std::move(entry);
            // PageOf reads the new script's variables, so the page is redrawn only once the entry
            // holds them.
            if (windows_ && old->setupWindow)
                windows_->Show(PageOf(*old));
        } else {
            macros_.push_back(std::move(entry));
        }
    }
    if (replaced) {
        // Stopped and destroyed without mutex_, because the old run's variable sets call SetValue,
        // which takes it.
        replaced->Stop();
        replaced.reset();
    }
    // A hotkey that another host holds is cleared from the stored record during this rebuild.
    UpdateHotkeys();
    // The record as it stands once the hotkeys are shared out.
    std::lock_guard lock(mutex_);
    const Entry* added = Find(info.macro_id());
    // If the entry is gone by now, the record copied before the lock is returned.
    return added ? added->info : info;
}

void CMacroTable::CommitEdits(const std::string& id)
{
    // The host id is copied under the lock and the windows are called after it is released,
    // because CommitEdits reaches SetValue through `edited`, and SetValue takes mutex_.
    std::uint32_t host = 0;
    {
        std::lock_guard lock(mutex_);
        const Entry* entry = Find(id);
        // With no display, no entry or no page shown, there is nothing typed to take.
        if (!windows_ || !entry || !entry->setupWindow)
            return;
        host = entry->setupHost;
    }
    windows_->CommitEdits(host, id);
}

std::uint8_t CMacroTable::Run(const std::string& id)
{
    // The run starts from what the page shows, also from a hotkey pressed mid-edit.
    CommitEdits(id);
    // Declared before the lock guard, so it is destroyed after the guard has released mutex_.
    std::shared_ptr<CMacroRun> finished;
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    if (!entry)
        return kResultUnknownMacro;
    // A macro disabled through SetMacro refuses to start.
    if (!entry->info.enable())
        return kResultRefused;
    // A finished run does not block a new one; a run still going answers kResultBusy.
    if (entry->run && !entry->run->Finished())
        return kResultBusy;
    // The old run is over; its thread is joined when `finished` goes, after the lock.
    finished = std::move(entry->run);
    // Stored before the run starts, so that Stop can match it and status notices carry it.
    const std::uint32_t runId = entry->runId = NextRunId();
    CMacroRun::Events events;
    // The callbacks capture the id, not the entry, because the entry may move in the vector or be
    // replaced by Add while the run goes on.
    events.confirm = [this, id] { return host_.ConfirmStart(id); };
    events.status = [this, id, runId](MacroStatus status) { host_.NoticeStatus(id, status, runId); };
    events.setVar = [this, id](const std::string& name, const std::string& value) { SetValue(id, name, value); };
    entry->run = std::make_shared<CMacroRun>(entry->script, entry->values, actions_, std::move(events));
    entry->run->Start();
    log_.Write("run " + std::to_string(runId) + " of " + id + " asks the host to confirm its start");
    return kResultOk;
}

std::uint8_t CMacroTable::Stop(const std::string& id, std::uint32_t runId)
{
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    if (!entry)
        return kResultUnknownMacro;
    // A nonzero runId from an earlier run matches nothing: the current run goes on and the answer
    // is still kResultOk.
    if (runId == 0 || runId == entry->runId)
        StopRun(*entry);
    return kResultOk;
}

void CMacroTable::StopAll()
{
    std::lock_guard lock(mutex_);
    for (Entry& entry : macros_)
        StopRun(entry);
}

void CMacroTable::StopRun(Entry& entry)
{
    // Runs that never started or have already ended are skipped, so StopAll logs only the runs it
    // stops.
    if (!entry.run || entry.run->Finished())
        return;
    // This only asks the run to stop. The run object stays in the entry until Run or Add replaces
    // it or the destructor takes it.
    entry.run->Stop();
    log_.Write("run " + std::to_string(entry.runId) + " of " + entry.id + " is stopped");
}

std::uint8_t CMacroTable::Flip(const std::string& id)
{
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    if (!entry)
        return kResultUnknownMacro;
    if (!entry->run)
        return kResultNotRunning;
    // Read before Flip so that the log line tells which way the run went.
    const bool wasPaused = entry->run->Paused();
    // A false from Flip also answers kResultNotRunning, even though a run object exists.
    if (!entry->run->Flip())
        return kResultNotRunning;
    log_.Write("run " + std::to_string(entry->runId) + " of " + id + (wasPaused ? " continues" : " is paused"));
    return kResultOk;
}

// Reached from a run's setVar and from a page's `edited`; an id that is gone by then is ignored.
void CMacroTable::SetValue(const std::string& id, const std::string& name, const std::string& value)
{
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    if (!entry)
        return;
    // A name the macro never declared is still stored.
    entry->values[name] = value;
    if (windows_ && entry->setupWindow)
        windows_->ShowValues(entry->setupHost, id, entry->values);
}

std::optional<VarValues> CMacroTable::Values(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    const Entry* entry = Find(id);
    // Returns a copy, which the caller can read without holding mutex_.
    return entry ? std::optional<VarValues>(entry->values) : std::nullopt;
}

std::uint8_t CMacroTable::SaveOrRestoreVars(const std::string& id, bool save)
{
    // A save keeps what is being typed; a restore replaces it with the rest.
    CommitEdits(id);
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    if (!entry)
        return kResultUnknownMacro;
    if (!save) {
        // The values the macro declares, not the last saved ones: those are what a
        // restore is to undo.
        entry->values.clear();
        for (const UserVar& var : entry->script->header.vars)
            entry->values[var.name] = var.value;
        if (windows_ && entry->setupWindow)
            windows_->ShowValues(entry->setupHost, id, entry->values);
        log_.Write("the user variables of " + id + " are back to the macro's own");
    }
    // Both branches end in a save, so a restore also writes the declared values to the store.
    return SaveVars(*entry);
}

std::uint8_t CMacroTable::SaveVars(Entry& entry)
{
    // A failure is reported twice: in the engine log, and to the host as a tip naming the macro.
    if (store_.Save(entry.id, entry.values)) {
        log_.Write("the user variables of " + entry.id + " are saved");
        return kResultOk;
    }
    log_.Write("cannot save the user variables of " + entry.id + " in " + store_.Path());
    // The host's window is where the user looks; the engine's log is not.
    host_.Tip(entry.info.macro_name() + ": the values could not be saved in " + store_.Path());
    return kResultFailed;
}

std::uint8_t CMacroTable::SetMacro(const VornProto::_MacroInfo& change)
{
    // Only fields whose bit is set are copied; an alter_flag of 0x41, for example, changes enable
    // and speed and nothing else.
    const std::uint32_t flags = change.alter_flag();
    {
        std::lock_guard lock(mutex_);
        Entry* entry = Find(change.macro_id());
        if (!entry)
            return kResultUnknownMacro;
        VornProto::_MacroInfo& info = entry->info;
        if (flags & kAlterEnable)
            info.set_enable(change.enable());
        if (flags & kAlterBegin) {
            // Masked to the 16 bits that a Hotkey holds.
            info.set_begin_hotkey(change.begin_hotkey() & 0xFFFF);
            info.set_begin_hotkey_mod(change.begin_hotkey_mod() & 0xFFFF);
        }
        if (flags & kAlterPause) {
            info.set_pause_hotkey(change.pause_hotkey() & 0xFFFF);
            info.set_pause_hotkey_mod(change.pause_hotkey_mod() & 0xFFFF);
        }
        if (flags & kAlterStop) {
            info.set_stop_hotkey(change.stop_hotkey() & 0xFFFF);
            info.set_stop_hotkey_mod(change.stop_hotkey_mod() & 0xFFFF);
        }
        // A speed outside 1 to 1000 is dropped without an error, and the call still answers
        // kResultOk.
        if ((flags & kAlterSpeed) && change.run_speed() >= 1 && change.run_speed() <= 1000) {
            info.set_run_speed(change.run_speed());
            // Runs take their speed from the script; later runs get a copy with the new one.
            auto script = std::make_shared<CMacroScript>(*entry->script);
            script->header.speed = change.run_speed();
            entry->script = std::move(script);
        }
    }
    // Called after mutex_ is released, because UpdateHotkeys takes hotkeyMutex_ before mutex_.
    UpdateHotkeys();
    return kResultOk;
}

std::uint8_t CMacroTable::ShowSetupWindow(std::uint32_t host, const VornProto::_ShowSetupWindow_R& request)
{
    std::lock_guard lock(mutex_);
    Entry* entry = Find(request.macro_id());
    if (!entry)
        return kResultUnknownMacro;
    // A later request for the same macro replaces the earlier one; only the last host is kept.
    entry->setupWindow = request;
    entry->setupHost = host;
    if (windows_)
        windows_->Show(PageOf(*entry));
    else
        log_.Write("no display: the settings of " + entry->id + " are kept, not drawn");
    return kResultOk;
}

SetupPage CMacroTable::PageOf(const Entry& entry)
{
    // Only called with setupWindow set and mutex_ held.
    const VornProto::_ShowSetupWindow_R& request = *entry.setupWindow;
    SetupPage page;
    page.host = entry.setupHost;
    // The page's X window id travels in a signed 32-bit field.
    page.window = static_cast<std::uint32_t>(request.hwnd());
    page.macroId = entry.id;
    page.nameTitle = request.list_column_1();
    page.valueTitle = request.list_column_2();
    page.emptyPrompt = request.no_user_var_prompt();
    // The declared list sets which variables the page shows and in what order; stored values only
    // fill in those names.
    page.vars = entry.script->header.vars;
    for (UserVar& var : page.vars) {
        if (const auto value = entry.values.find(var.name); value != entry.values.end())
            var.value = value->second;
    }
    // Captures the id, so the callback stays valid after the entry moves.
    page.edited = [this, id = entry.id](const std::string& name, const std::string& value) { SetValue(id, name, value); };
    return page;
}

void CMacroTable::EnableHotkeys(int mode, Hotkey stopAll)
{
    {
        std::lock_guard lock(mutex_);
        // Until the first call, UpdateHotkeys does nothing, so macros added earlier get their keys
        // here.
        hotkeysEnabled_ = true;
        hotkeyMode_ = mode;
        stopAll_ = stopAll;
    }
    UpdateHotkeys();
}

void CMacroTable::UpdateHotkeys()
{
    // Held across the whole rebuild, so two updates cannot interleave their Set calls and
    // refusals.
    std::lock_guard order(hotkeyMutex_);
    std::vector<HotkeyBinding> bindings;
    struct Source {
        std::string id;  // empty for the stop-all key
        int field;
        Hotkey hotkey;
    };
    // Filled in step with bindings, so refused[i] from Set refers to sources[i].
    std::vector<Source> sources;
    {
        std::lock_guard lock(mutex_);
        if (!hotkeysEnabled_)
            return;
        if (!stopAll_.Empty()) {
            // Listed first, so sources[0] is the stop-all key whenever one is set.
            bindings.push_back({stopAll_, [this] { StopAll(); }, "stop all", true});
            sources.push_back({{}, 0, stopAll_});
        }
        for (const Entry& entry : macros_) {
            // A disabled macro binds none of its keys.
            if (!entry.info.enable())
                continue;
            const std::string id = entry.id;
            // Indexed by kBeginField, kPauseField and kStopField: the begin key runs the macro,
            // pause flips it, and stop ends whatever run it has.
            const std::function<void()> actions[] = {[this, id] { Run(id); }, [this, id] { Flip(id); },
                                                     [this, id] { Stop(id, 0); }};
            for (int field : {kBeginField, kPauseField, kStopField}) {
                const Hotkey hotkey = kHotkeyFields[field].Of(entry.info);
                if (hotkey.Empty())
                    continue;
                bindings.push_back({hotkey, actions[field], kHotkeyFields[field].what + id});
                sources.push_back({id, field, hotkey});
            }
        }
    }
    // Set is called with mutex_ released, because the bindings' actions take it.
    const std::vector<bool> refused = hotkeys_.Set(std::move(bindings));
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const Source& source = sources[i];
        if (!refused[i])
            continue;
        // A refused stop-all key is only logged; stopAll_ keeps it.
        if (source.id.empty())
            log_.Write("the stop-all hotkey " + HotkeyText(source.hotkey.key, source.hotkey.modifiers, 0) +
                       " is another host's macro hotkey; this host has none");
        else
            DropRefusedHotkey(source.id, source.field, source.hotkey);
    }
}

// Takes mutex_ again on its own, because it was let go before Set.
void CMacroTable::DropRefusedHotkey(const std::string& id, int field, Hotkey refused)
{
    std::lock_guard lock(mutex_);
    Entry* entry = Find(id);
    // The macro may have been given another key meanwhile; that one is not touched.
    if (!entry || kHotkeyFields[field].Of(entry->info) != refused)
        return;
    kHotkeyFields[field].Clear(entry->info);
    log_.Write("hotkey " + HotkeyText(refused.key, refused.modifiers, 0) + " (" + kHotkeyFields[field].what + id +
               ") is another host's; the macro has none");
}

}  // namespace Morvane
