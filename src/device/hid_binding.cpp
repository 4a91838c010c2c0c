/*
 * Loads the HID service library, fills the function table by export name, and brings the service
 * up in a fixed order: the profile cache is emptied, the table installed, Init(0) called, the bank
 * indicator reset, consumer events subscribed, the exchange slot reset before answers are
 * subscribed, and the device count handed to the event sink. BindHidService loads and resolves,
 * then passes the table to BindServiceApi, which tests call directly. Every failure goes to
 * onFailure, when one is given, before it is returned.
 */
#include "device/hid_binding.h"

#include <cstdlib>

#include "device/bank_indicator.h"
#include "device/commands.h"
#include "device/device_events.h"
#include "device/device_profile.h"
#include "device/exchange.h"
#include "device/service_link.h"

namespace kv {
namespace {

// Set once while binding at start-up, before any other thread asks for it.
void* g_boundLibrary = nullptr;

template <typename Fn>
void Resolve(const ExportLookup& lookup, const char* name, Fn& out) {
    // The looked-up address is cast to the field's own function type; a null lookup stays null and
    // is caught by FirstMissingExport.
    out = reinterpret_cast<Fn>(lookup(name));
}

// The failure carries deviceCount 0; the action sees it first, and it is returned only if the
// action returns.
BindResult Fail(BindStatus status, std::string detail, const BindFailureAction& onFailure) {
    BindResult result{status, std::move(detail), 0};
    if (onFailure) onFailure(result);
    return result;
}

// The name of the first null pointer of the table, in the order of kServiceExportNames.
const char* FirstMissingExport(const HidServiceApi& a) {
    // The index found picks the reported name, so these flags must keep the order of
    // kServiceExportNames; if only RequestWrite is null, i stops at 6.
    const bool present[12] = {
        a.Init != nullptr,
        a.End != nullptr,
        a.Debug != nullptr,
        a.RequestGetDeviceCount != nullptr,
        a.DeleteRequestFromUnitId != nullptr,
        a.DeleteRequestFromHandle != nullptr,
        a.RequestWrite != nullptr,
        a.RequestWriteOne != nullptr,
        a.RequestStatusWrite != nullptr,
        a.RequestStatusGet != nullptr,
        a.RequestAsyncRead != nullptr,
        a.RequestStatusSetFeature != nullptr,
    };
    for (int i = 0; i < 12; ++i)
        if (!present[i]) return kServiceExportNames[i];
    return nullptr;
}

}  // namespace

void EndProcessSilently(const BindResult&) { std::exit(0); }

std::string DescribeBindResult(const BindResult& result) {
    switch (result.status) {
        case BindStatus::Bound: return "the HID service library is bound";
        case BindStatus::LibraryMissing: return "cannot load the HID service library " + result.detail;
        case BindStatus::ExportMissing: return "the HID service library lacks the export " + result.detail;
        case BindStatus::InitFailed: return "the HID service library's Init failed (result " + result.detail + ")";
    }
    // Reached only for a status value outside the four enumerators.
    return "unknown binding failure";
}

BindResult ResolveServiceExports(const ExportLookup& lookup, HidServiceApi& api) {
    Resolve(lookup, "Init", api.Init);
    Resolve(lookup, "End", api.End);
    Resolve(lookup, "Debug", api.Debug);
    Resolve(lookup, "RequestGetDeviceCount", api.RequestGetDeviceCount);
    Resolve(lookup, "DeleteRequestFromUnitId", api.DeleteRequestFromUnitId);
    Resolve(lookup, "DeleteRequestFromHandle", api.DeleteRequestFromHandle);
    Resolve(lookup, "RequestWrite", api.RequestWrite);
    Resolve(lookup, "RequestWriteOne", api.RequestWriteOne);
    Resolve(lookup, "RequestStatusWrite", api.RequestStatusWrite);
    Resolve(lookup, "RequestStatusGet", api.RequestStatusGet);
    Resolve(lookup, "RequestAsyncRead", api.RequestAsyncRead);
    Resolve(lookup, "RequestStatusSetFeature", api.RequestStatusSetFeature);
    // No onFailure here: BindHidService reports this result itself.
    if (const char* missing = FirstMissingExport(api)) return BindResult{BindStatus::ExportMissing, missing, 0};
    return BindResult{};
}

BindResult BindServiceApi(const HidServiceApi& api, const BindFailureAction& onFailure) {
    // Emptied before any check, so even a failed binding leaves no profile cached from an earlier
    // link.
    EmptyExchangeProfileCache();
    // A table handed in directly must be as complete as a library would have to be.
    if (const char* missing = FirstMissingExport(api)) return Fail(BindStatus::ExportMissing, missing, onFailure);
    const HidServiceApi& all = api;

    InstallServiceApi(all);
    const int init = all.Init(0);
    // A result of zero or below fails; installing an empty table again leaves every export null
    // for later callers.
    if (init <= 0) {
        InstallServiceApi(HidServiceApi{});
        return Fail(BindStatus::InitFailed, std::to_string(init), onFailure);
    }
    ResetBankIndicator();
    SubscribeConsumerEvents();
    // The answer path can run as soon as "CTRL" is subscribed: the slot is ready before.
    ResetExchangeSlot();
    SubscribeAnswers();
    const int count = IsDevicePresent();
    // The count is passed on as it is, zero or negative included, and is also returned as
    // deviceCount.
    CurrentDeviceEventSink().OnInitialPresence(count);
    return BindResult{BindStatus::Bound, {}, count};
}

BindResult BindHidService(const BindFailureAction& onFailure) {
    const std::filesystem::path path = ServiceLibraryPath();
    // An empty path skips loading and is reported as LibraryMissing with the empty path's text.
    void* library = path.empty() ? nullptr : LoadServiceLibrary(path);
    if (library == nullptr) return Fail(BindStatus::LibraryMissing, LibraryPathText(path), onFailure);
    HidServiceApi api;
    const BindResult exports =
        ResolveServiceExports([library](const char* name) { return LoadedLibraryExport(library, name); }, api);
    if (exports.status != BindStatus::Bound) {
        if (onFailure) onFailure(exports);
        return exports;
    }
    // Stored only once every export resolved, so BoundLibraryFile stays empty after a resolve
    // failure, but it stays set if Init then fails.
    g_boundLibrary = library;
    return BindServiceApi(api, onFailure);
}

std::filesystem::path BoundLibraryFile() {
    if (g_boundLibrary == nullptr) return {};
    return LoadedLibraryFile(g_boundLibrary);
}

}  // namespace kv
