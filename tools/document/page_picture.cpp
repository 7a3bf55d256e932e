// A document page as MuPDF draws it, for comparing with the printer's preview.
#include <cstring>

#include "tools/document/call_device.h"
#include "tools/document/document_reader.h"

namespace document {

namespace {

// The page drawn in gray, or null when it cannot be.
fz_pixmap* DrawPage(fz_context* ctx, const char* path, int page, float scale) {
  // fz_var keeps doc and pix intact across the longjmp that fz_try uses to reach fz_always and
  // fz_catch; without it, values assigned inside the try block could be lost on an error.
  fz_document* doc = nullptr;
  fz_pixmap* pix = nullptr;
  fz_var(doc);
  fz_var(pix);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    doc = fz_open_document(ctx, path);
    // The caller counts pages from 1 and MuPDF from 0. The scale turns 72-per-inch points into
    // pixels: 300 dpi gives a scale of about 4.17.
    pix = fz_new_pixmap_from_page_number(ctx, doc, page - 1, fz_scale(scale, scale),
                                         fz_device_gray(ctx), 0);
  }
  // The document is dropped on success and on failure alike; a finished pixmap is kept and
  // returned.
  fz_always(ctx) { fz_drop_document(ctx, doc); }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return pix;
}

void Ignore(void*, const char*) {}

}  // namespace

bool RenderPageGray(const std::string& path, int page, double dpi, GrayPicture& picture,
                    std::string& error) {
  // Each call builds its own context and drops it before every return.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr) {
    error = "cannot start the document reader";
    return false;
  }
  // MuPDF's messages are silenced; the caller learns of failure only through `error`.
  fz_set_error_callback(ctx, Ignore, nullptr);
  fz_set_warning_callback(ctx, Ignore, nullptr);
  fz_pixmap* pix = DrawPage(ctx, path.c_str(), page, static_cast<float>(dpi / 72.0));
  if (pix == nullptr) {
    fz_drop_context(ctx);
    error = path + ": page " + std::to_string(page) + " cannot be drawn";
    return false;
  }
  picture.width = fz_pixmap_width(ctx, pix);
  picture.height = fz_pixmap_height(ctx, pix);
  // A gray pixmap without alpha has one byte per pixel. Rows are copied one at a time because the
  // pixmap's stride can be wider than its width.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                fz_pixmap_samples(ctx, pix) + y * fz_pixmap_stride(ctx, pix),
                static_cast<std::size_t>(picture.width));
  }
  fz_drop_pixmap(ctx, pix);
  fz_drop_context(ctx);
  return true;
}

}  // namespace document
