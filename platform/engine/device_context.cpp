// The device context's life: opening a printer and its render library, enabling
// the device and its surface, documents, pages, the banding loop, escapes, the
// settings reset, and closing. The drawing calls are in drawing_calls.cpp.
#include "platform/engine/device_context.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/base/error.h"
#include "platform/engine/device_context_impl.h"
#include "platform/spooler/spooler.h"

namespace platform::engine {
namespace {

// Counts device contexts that finished Open. It is raised only once the surface is enabled, and
// the `counted` flag makes Close lower it exactly once for such a context.
// test::OpenDeviceContextCount reads it and clamps a negative value to zero.
std::atomic<long> openContexts{0};

// A bound on bands per page, so that a driver that never ends its page cannot
// hold the engine in the loop for ever.
constexpr long kMaxBands = 1L << 20;

// Calls GetPrinterDriverW at level 2 twice: first with no buffer to learn the size, then into a
// buffer of that size. A first answer smaller than the record itself fails. If the spooler left no
// error code, ERROR_UNKNOWN_PRINTER_DRIVER is set so that the caller still sees one. An empty
// driver path also fails. A missing data file becomes the empty string.
bool ReadDriverInfo(HANDLE printer, std::u16string* driverPath, std::u16string* dataFile) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  // 8-byte units keep the record's pointers aligned.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  // For needed = 100 bytes the vector holds (100 + 7) / 8 = 13 units, which is 104 bytes, so the
  // second call's `needed` bytes always fit.
  auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
  if (!GetPrinterDriverW(printer, nullptr, 2, bytes, needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes);
  if (info->pDriverPath == nullptr || info->pDriverPath[0] == 0) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  *driverPath = info->pDriverPath;
  *dataFile = info->pDataFile ? info->pDataFile : u"";
  return true;
}

// Returns a copy of the whole record: the public part (dmSize) plus the driver's own trailing
// bytes (dmDriverExtra). For a 4-byte driver part that is sizeof(DEVMODEW) + 4 bytes. A null
// record, or one too short to reach dmFields, gives an empty vector, which callers turn back into
// a null pointer.
std::vector<BYTE> CopySettings(const DEVMODEW* settings) {
  if (settings == nullptr || settings->dmSize < offsetof(DEVMODEW, dmFields)) return {};
  std::size_t size = static_cast<std::size_t>(settings->dmSize) + settings->dmDriverExtra;
  const auto* bytes = reinterpret_cast<const BYTE*>(settings);
  return std::vector<BYTE>(bytes, bytes + size);
}

// The open device contexts by their handle, for ExtEscape.
std::mutex handlesLock;
// A function-local static, so the set exists at first use. Open inserts into it, Close erases from
// it and FromHandle looks it up, each under handlesLock, because device contexts live on any
// threads.
std::unordered_set<const DeviceContext*>& Handles() {
  static std::unordered_set<const DeviceContext*> handles;
  return handles;
}

}  // namespace

// The handle is the object's own address, so FromHandle needs no separate table of handle values,
// only the set of open objects.
HDC DeviceContext::Handle() const {
  return reinterpret_cast<HDC>(const_cast<DeviceContext*>(this));
}

// The handle is only cast, never dereferenced, until it is found in the set. A closed context or
// any other value gives null, which ExtEscape reports as ERROR_INVALID_HANDLE.
DeviceContext* DeviceContext::FromHandle(HDC hdc) {
  std::lock_guard<std::mutex> lock(handlesLock);
  auto* dc = reinterpret_cast<const DeviceContext*>(hdc);
  return Handles().count(dc) ? const_cast<DeviceContext*>(dc) : nullptr;
}

// ---------------------------------------------------------------------------
// Devices and surfaces.

bool DeviceContext::Impl::EnablePdev(const DEVMODEW* settings, Pdev* out) {
  // The Pdev owns the copied settings, and the driver is handed a pointer into that copy, or null
  // for the driver's defaults when the copy is empty.
  out->settings = CopySettings(settings);
  out->hdev = CreateEngineDevice(driverPath, dataFile);
  // Engine drawing on a device-managed surface reaches the device through this DrvCopyBits entry.
  SetEngineDeviceCopyBits(out->hdev, driver->Entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits));
  HSURF patterns[HS_DDI_MAX] = {};
  auto enable = driver->Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto* devmode =
      out->settings.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(out->settings.data());
  // Clearing the error first lets a null result tell a code set by the driver apart from none. The
  // case of no code becomes ERROR_GEN_FAILURE.
  SetLastError(ERROR_SUCCESS);
  out->dhpdev = enable(devmode, nullptr, HS_DDI_MAX, patterns, sizeof(GDIINFO),
                       reinterpret_cast<ULONG*>(&out->caps), sizeof(DEVINFO), &out->devInfo,
                       out->hdev, printerName.data(), printer);
  // On refusal the engine device is deleted and `out` is left with neither device nor driver pdev,
  // so a later DisablePdev on it does nothing.
  if (out->dhpdev == nullptr) {
    DWORD error = GetLastError();
    DeleteEngineDevice(out->hdev);
    out->hdev = nullptr;
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
    return false;
  }
  // The engine device is tied to the driver's pdev before DrvCompletePDEV hands the engine's
  // handle to the driver.
  SetEngineDevicePdev(out->hdev, out->dhpdev);
  driver->Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(out->dhpdev, out->hdev);
  return true;
}

// With no driver pdev this does nothing, so it may run on a Pdev that never enabled, or run twice.
// The driver is disabled before the engine device is deleted.
void DeviceContext::Impl::DisablePdev(Pdev* p) {
  if (p->dhpdev == nullptr) return;
  driver->Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p->dhpdev);
  DeleteEngineDevice(p->hdev);
  p->dhpdev = nullptr;
  p->hdev = nullptr;
}

// The surface is accepted only if the driver associated it with the device and the engine can lock
// it. Otherwise the driver's surface is disabled again, `hsurf` is cleared and the first error is
// kept (ERROR_GEN_FAILURE when there was none).
bool DeviceContext::Impl::EnableSurface(Pdev* p) {
  SetLastError(ERROR_SUCCESS);
  p->hsurf = driver->Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(p->dhpdev);
  std::optional<SurfaceState> state = p->hsurf ? FindSurfaceState(p->hsurf) : std::nullopt;
  if (state && state->associated) p->so = EngLockSurface(p->hsurf);
  if (p->so == nullptr) {
    DWORD error = GetLastError();
    if (p->hsurf != nullptr) {
      driver->Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(p->dhpdev);
    }
    p->hsurf = nullptr;
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
    return false;
  }
  return true;
}

// The engine's lock is released and both fields are cleared before the driver disables its
// surface.
void DeviceContext::Impl::DisableSurface(Pdev* p) {
  if (p->hsurf == nullptr) return;
  EngUnlockSurface(p->so);
  p->so = nullptr;
  p->hsurf = nullptr;
  driver->Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(p->dhpdev);
}

// The hooks and banding mark are read at every call: a driver may mark its
// surface banding after DrvEnableSurface.
SurfaceState DeviceContext::Impl::State() const {
  // With no surface, the default SurfaceState is returned.
  return pdev.hsurf ? FindSurfaceState(pdev.hsurf).value_or(SurfaceState{}) : SurfaceState{};
}

// ---------------------------------------------------------------------------
// Opening and closing.

DeviceContext::DeviceContext() : impl_(std::make_unique<Impl>()) {}

// Each step returns null on failure. The unique_ptr then destroys the half-built context, and
// Close undoes only what was set, because fields are filled only by steps that succeeded.
// `counted` and the handle set are touched only after every step has succeeded.
std::unique_ptr<DeviceContext> DeviceContext::Open(std::u16string_view printerName,
                                                   const DEVMODEW* settings) {
  std::unique_ptr<DeviceContext> dc(new DeviceContext());
  Impl& d = *dc->impl_;
  d.printerName.assign(printerName.begin(), printerName.end());
  // The driver is handed printerName.data(), so the name must end in a zero.
  d.printerName.push_back(0);
  std::vector<BYTE> defaults = CopySettings(settings);
  PRINTER_DEFAULTSW access{
      nullptr, defaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaults.data()),
      PRINTER_ACCESS_USE};
  if (!OpenPrinterW(d.printerName.data(), &d.printer, &access)) return nullptr;
  if (!ReadDriverInfo(d.printer, &d.driverPath, &d.dataFile)) return nullptr;
  d.driver = AcquireDriver(d.driverPath);
  if (d.driver == nullptr) return nullptr;
  if (!d.EnablePdev(settings, &d.pdev)) return nullptr;
  if (!d.EnableSurface(&d.pdev)) return nullptr;
  ++openContexts;
  d.counted = true;
  {
    std::lock_guard<std::mutex> lock(handlesLock);
    // The context is inserted last, so FromHandle never finds one still being built.
    Handles().insert(dc.get());
  }
  return dc;
}

DeviceContext::~DeviceContext() { Close(); }

// Runs its body once, guarded by `closed`. The handle leaves the set first, so ExtEscape can no
// longer reach this context while it is torn down.
void DeviceContext::Close() {
  Impl& d = *impl_;
  if (d.closed) return;
  {
    std::lock_guard<std::mutex> lock(handlesLock);
    Handles().erase(this);
  }
  DWORD error = GetLastError();  // closing keeps the error of what went before
  // AbortDocument checks Usable, which fails once `closed` is set, so the abort must come before
  // the flag.
  if (d.docStarted && d.pdev.so != nullptr) AbortDocument();
  d.closed = true;
  // A null driver means Open failed before AcquireDriver, so there is no surface, device or
  // library to release.
  if (d.driver != nullptr) {
    d.DisableSurface(&d.pdev);
    d.DisablePdev(&d.pdev);
    ReleaseDriver(d.driver);
    d.driver = nullptr;
  }
  if (d.printer != nullptr) ClosePrinter(d.printer);
  d.printer = nullptr;
  if (d.counted) --openContexts;
  d.counted = false;
  SetLastError(error);
}

// ---------------------------------------------------------------------------
// What the driver reported.

const GDIINFO& DeviceContext::Capabilities() const { return impl_->pdev.caps; }
// The sizes reported are the buffer sizes the engine passed to DrvEnablePDEV, not anything the
// driver wrote.
ULONG DeviceContext::CapabilitiesSize() const { return sizeof(GDIINFO); }
const DEVINFO& DeviceContext::DeviceInfo() const { return impl_->pdev.devInfo; }
ULONG DeviceContext::DeviceInfoSize() const { return sizeof(DEVINFO); }
DHPDEV DeviceContext::Pdev() const { return impl_->pdev.dhpdev; }
HDEV DeviceContext::Device() const { return impl_->pdev.hdev; }
HANDLE DeviceContext::Printer() const { return impl_->printer; }
SURFOBJ* DeviceContext::Surface() const { return impl_->pdev.so; }
// Hooks and Banding go through State() at each call, not through a value stored at Open.
FLONG DeviceContext::Hooks() const { return impl_->State().hooks; }
bool DeviceContext::Banding() const { return impl_->State().banding; }
const std::u16string& DeviceContext::DriverPath() const { return impl_->driverPath; }
DWORD DeviceContext::JobId() const { return impl_->jobId; }

// ---------------------------------------------------------------------------
// Documents and pages.

bool DeviceContext::Impl::Usable() const {
  // Fails with ERROR_INVALID_HANDLE after Close, and also after a Reset whose new surface could
  // not be enabled, because `so` is then null.
  if (pdev.so != nullptr && !closed) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// A driver without DrvStartDoc counts as having started. The job id passed is the spooler's.
bool DeviceContext::Impl::StartDocOnDriver() {
  auto start = driver->Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  return start == nullptr || start(pdev.so, docName.data(), jobId);
}

// Only one document at a time. The spooler job comes first. If the driver then refuses, the job is
// aborted, jobId is reset to 0 and the driver's error is restored over whatever AbortPrinter set.
bool DeviceContext::StartDocument(std::u16string_view name, const char16_t* outputFile) {
  Impl& d = *impl_;
  if (!d.Usable()) return false;
  if (d.docStarted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  d.docName.assign(name.begin(), name.end());
  d.docName.push_back(0);
  std::u16string output = outputFile ? std::u16string(outputFile) : std::u16string();
  DOC_INFO_1W info{d.docName.data(), outputFile ? output.data() : nullptr, nullptr};
  d.jobId = StartDocPrinterW(d.printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (d.jobId == 0) return false;
  if (!d.StartDocOnDriver()) {
    DWORD error = GetLastError();
    AbortPrinter(d.printer);
    d.jobId = 0;
    SetLastError(error);
    return false;
  }
  d.docStarted = true;
  return true;
}

// The open page is ended first. DrvEndDoc is called even if that page end failed, and
// EndDocPrinter and the clearing of docStarted happen whatever the driver answered. A driver
// failure wins with its own error; with the driver content, a spooler failure gives false with the
// spooler's error.
bool DeviceContext::EndDocument() {
  Impl& d = *impl_;
  if (!d.Usable()) return false;
  if (!d.docStarted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  bool ok = !d.pageOpen || EndPage();
  auto end = d.driver->Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  ok = (end == nullptr || end(d.pdev.so, 0)) && ok;
  // The driver's error is taken before EndDocPrinter can overwrite it.
  DWORD error = GetLastError();
  bool spooled = EndDocPrinter(d.printer);
  d.docStarted = false;
  if (ok && !spooled) return false;
  if (!ok) SetLastError(error);
  return ok;
}

// Recorded drawing calls are dropped undrawn, the driver hears ED_ABORTDOC and the spooler job is
// aborted. Close relies on this to end a document that is still open.
bool DeviceContext::AbortDocument() {
  Impl& d = *impl_;
  if (!d.Usable() || !d.docStarted) return false;
  d.pageOpen = false;
  d.journal.clear();
  auto end = d.driver->Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (end != nullptr) end(d.pdev.so, ED_ABORTDOC);
  AbortPrinter(d.printer);
  d.docStarted = false;
  return true;
}

// Clearing the journal keeps calls recorded on an earlier page from being replayed into this one.
bool DeviceContext::StartPage() {
  Impl& d = *impl_;
  if (!d.Usable()) return false;
  d.journal.clear();
  d.pageOpen = true;
  auto start = d.driver->Entry<PFN_DrvStartPage>(INDEX_DrvStartPage);
  return start == nullptr || start(d.pdev.so);
}

// Requires both banding entries. Each band replays every recorded call at the band's page origin,
// clipped to the band surface's size. The loop ends when DrvNextBand hands back (-1, -1) or fails.
// For example, a 300-row page in 100-row bands gets origins 0, 100, 200 and 300 before the end
// marker. After kMaxBands bands it gives up with ERROR_GEN_FAILURE.
bool DeviceContext::Impl::RunBands() {
  auto startBanding = driver->Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto nextBand = driver->Entry<PFN_DrvNextBand>(INDEX_DrvNextBand);
  if (startBanding == nullptr || nextBand == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  POINTL origin{0, 0};
  if (!startBanding(pdev.so, &origin)) return false;
  bool drawn = true;
  for (long band = 0; band < kMaxBands; ++band) {
    if (origin.x == -1 && origin.y == -1) return drawn;
    Placement at{origin, {0, 0, pdev.so->sizlBitmap.cx, pdev.so->sizlBitmap.cy}, true};
    // The call comes before `&& drawn`, so every recorded call still runs in every band after an
    // earlier one failed; the failure only turns the result false.
    for (auto& call : journal) drawn = call(at) && drawn;
    if (!nextBand(pdev.so, &origin)) return false;
  }
  SetLastError(ERROR_GEN_FAILURE);
  return false;
}

bool DeviceContext::EndPage() {
  Impl& d = *impl_;
  if (!d.Usable()) return false;
  bool ok = false;
  // Banding is read here, at the page end, not fixed at Open.
  if (d.State().banding) {
    ok = d.RunBands();
  } else {
    auto send = d.driver->Entry<PFN_DrvSendPage>(INDEX_DrvSendPage);
    ok = send == nullptr || send(d.pdev.so);
  }
  // The journal and the open page are cleared even when the page end failed.
  d.journal.clear();
  d.pageOpen = false;
  return ok;
}

int DeviceContext::Escape(ULONG escape, ULONG cjIn, const void* in, ULONG cjOut, void* out) {
  Impl& d = *impl_;
  if (!d.Usable()) return 0;
  auto call = d.driver->Entry<PFN_DrvEscape>(INDEX_DrvEscape);
  if (call == nullptr) return 0;
  // The driver's ULONG is turned into an int, so a driver answer of 0xFFFFFFFF reaches the
  // application as -1.
  return static_cast<int>(call(d.pdev.so, escape, cjIn, const_cast<void*>(in), cjOut, out));
}

// The new device is enabled and DrvResetPDEV is run before the old one is touched. If either
// fails, the old device and surface stay in use unchanged. Only then are the old surface and
// device disabled, and the new Pdev moved in.
bool DeviceContext::Reset(const DEVMODEW* settings) {
  Impl& d = *impl_;
  if (!d.Usable()) return false;
  if (d.pageOpen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Impl::Pdev fresh;
  if (!d.EnablePdev(settings, &fresh)) return false;
  auto reset = d.driver->Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  if (reset != nullptr && !reset(d.pdev.dhpdev, fresh.dhpdev)) {
    DWORD error = GetLastError();
    d.DisablePdev(&fresh);
    SetLastError(error);
    return false;
  }
  d.DisableSurface(&d.pdev);
  d.DisablePdev(&d.pdev);
  d.pdev = std::move(fresh);
  if (!d.EnableSurface(&d.pdev)) return false;  // the context is then unusable
  return !d.docStarted || d.StartDocOnDriver();
}

// ---------------------------------------------------------------------------
// Colours.

ULONG DeviceContext::ColorIndex(COLORREF rgb) const {
  // Without a known palette, TargetIndexForRgb picks the index for the surface's bitmap format, or
  // for 24 bits per pixel when there is no surface.
  std::optional<PaletteInfo> palette = FindPalette(impl_->pdev.devInfo.hpalDefault);
  ULONG format = impl_->pdev.so ? impl_->pdev.so->iBitmapFormat : BMF_24BPP;
  if (!palette) return TargetIndexForRgb(nullptr, rgb, format);
  if (palette->mode == PAL_BGR) {
    // COLORREF 0x0000FF becomes 0xFF0000: the low and high bytes are swapped.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  // For any mode other than indexed or BGR, the low 24 bits are passed unchanged.
  if (palette->mode != PAL_INDEXED) return rgb & 0x00FFFFFF;
  ULONG best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette->colors.size(); ++i) {
    ULONG c = palette->colors[i];
    long dr = static_cast<long>(c & 0xFF) - static_cast<long>(rgb & 0xFF);
    long dg = static_cast<long>((c >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
    long db = static_cast<long>((c >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
    // Squared distance channel by channel. For the palette {0x000000, 0xFFFFFF} and 0x404040:
    // black is 3 × 64² = 12288 away and white is 3 × 191² = 109443, so the index is 0.
    long distance = dr * dr + dg * dg + db * db;
    // The strict `<` keeps the first of equally near entries.
    if (bestDistance < 0 || distance < bestDistance) {
      best = static_cast<ULONG>(i);
      bestDistance = distance;
    }
  }
  return best;
}

Brush DeviceContext::SolidBrush(COLORREF rgb) const {
  // The brush carries both the device index and the plain RGB value.
  return Brush::Solid(ColorIndex(rgb), rgb & 0x00FFFFFF);
}

}  // namespace platform::engine

// A negative size is rejected like an unknown handle, before any driver call.
QXAPI int ExtEscape(HDC hdc, int escape, int cjInput, LPCSTR input, int cjOutput, LPSTR output) {
  platform::engine::DeviceContext* dc = platform::engine::DeviceContext::FromHandle(hdc);
  if (dc == nullptr || cjInput < 0 || cjOutput < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return dc->Escape(static_cast<ULONG>(escape), static_cast<ULONG>(cjInput), input,
                    static_cast<ULONG>(cjOutput), output);
}

namespace platform::engine {

namespace test {
// Clamped to zero so a negative count cannot wrap to a huge size_t.
std::size_t OpenDeviceContextCount() {
  long n = openContexts.load();
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}
}  // namespace test

}  // namespace platform::engine
