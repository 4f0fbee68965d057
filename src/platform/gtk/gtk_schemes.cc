// The two schemes of the document views: the embedded app pages, and local
// files inside the allowed folders.
#include "platform/gtk/gtk_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "lib/config.h"
#include "lib/local_files.h"
#include "lib/serve.h"
#include "lib/startup_marks.h"

namespace tolvane::platform {

namespace {

// Largest piece of a local file sent for one range request; media players
// ask again for the rest.
constexpr std::uint64_t kMaxRangeChunk = 8u << 20;

}  // namespace

// Answers a page request from the embedded table. The address is cut down to a bare path,
// serve::answer looks that path up, and the result goes back as a memory stream with status 200.
// The early returns finish the request with an error first, so no path leaves it open.
void GtkPlatform::serve_app(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  // The prefix ends in a slash, so a longer host that merely begins with the app origin does not
  // match. The bare origin lacks that slash and needs its own test.
  if (uri.rfind(app_prefix(), 0) != 0 && uri != config::kAppOrigin) {
    finish_error(request, G_IO_ERROR_NOT_FOUND, "unknown host");
    return;
  }
  // Starting one character before the end of the prefix keeps its slash: with an 8-character
  // prefix, substr(7) yields "/a.js". The bare origin and the prefix alone both become "/".
  std::string path = uri.size() > app_prefix().size() ? uri.substr(app_prefix().size() - 1) : "/";
  // The lookup and the suffix tests below need the path alone: "/a.js?v=2" becomes "/a.js".
  size_t cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  if (startup_marks::enabled()) {
    if (path.ends_with(".js")) startup_marks::note("first-script-asked");
    else if (path.ends_with(".html") || path == "/app") startup_marks::note("page-asked");
  }
  // The table is dereferenced unchecked and defaults to null in Options, so it must be set before
  // a page is requested.
  auto answer = serve::answer(*p->options_.table, path);
  if (!answer) {
    finish_error(request, G_IO_ERROR_NOT_FOUND, "not found");
    return;
  }
  // The body moves to the heap because the stream may be read after this function returns. The
  // GBytes points into the vector without copying and deletes it with its last reference.
  auto* body = new std::vector<std::uint8_t>(std::move(answer->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer d) { delete static_cast<std::vector<std::uint8_t>*>(d); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, answer->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer->content_type.c_str());
  if (answer->policy) soup_message_headers_append(headers, "Content-Security-Policy", answer->policy->c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes ownership of the headers, so they are not released here, unlike the three
  // objects below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Serves a file in stages: the asking view, the token, the address and the allowed folders are
// checked before anything is opened. Then the whole file, or one piece for a range request, is
// read into memory and sent.
void GtkPlatform::serve_local_file(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  // Only a document view showing the app may load local files.
  WebKitWebView* asking = webkit_uri_scheme_request_get_web_view(request);
  const char* asking_uri = asking ? webkit_web_view_get_uri(asking) : nullptr;
  bool known = false;
  {
    std::lock_guard l(p->views_mutex_);
    for (const auto& [label, v] : p->views_) known = known || v->view == asking;
  }
  if (!known || !asking_uri || std::string_view(asking_uri).rfind(app_prefix(), 0) != 0)
    return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: not a document view");
  // The request carries no frame, so the top frame proves itself with the
  // token only its bridge holds; frames of the document never get files.
  const char* request_uri = webkit_uri_scheme_request_get_uri(request);
  // same_secret is false for empty strings, so with no asset token configured every request is
  // refused.
  if (!same_secret(local_files::token_of_url(request_uri), p->options_.asset_token))
    return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: not the document's own frame");
  auto path = local_files::path_of_url(request_uri);
  if (!path) return finish_error(request, G_IO_ERROR_NOT_FOUND, "not a local file address");
  auto checked = local_files::check(*path, p->options_.scope_roots);
  if (auto* refusal = std::get_if<local_files::Refusal>(&checked))
    return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: " + refusal->reason);
  const std::string& real = std::get<std::string>(checked);
  // The path that came out of the check is opened, not the one in the address. O_NOFOLLOW makes
  // the open fail if its last component is a symbolic link.
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st{};
  // The descriptor is examined rather than the path, so type and size belong to the very file that
  // is read. A directory can be opened read-only but is turned away here.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return finish_error(request, G_IO_ERROR_FAILED, "cannot read file");
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
  const char* range_header = in ? soup_message_headers_get_one(in, "Range") : nullptr;
  auto range = local_files::parse_range(range_header ? range_header : "", size);
  // Both ends are inclusive. An empty file gets 0, since size - 1 would wrap around.
  std::uint64_t first = 0, last = size ? size - 1 : 0;
  int status = 200;
  if (range.present) {
    if (!range.satisfiable) {
      ::close(fd);
      return finish_error(request, G_IO_ERROR_INVALID_ARGUMENT, "range not satisfiable");
    }
    first = range.range.first;
    // From first = 1000 the cap puts last at 1000 + 8388608 - 1 = 8389607, exactly 8 MiB. Without
    // a range the cap does not apply.
    last = std::min(range.range.last, first + kMaxRangeChunk - 1);
    status = 206;
  }
  std::uint64_t length = size ? last - first + 1 : 0;
  auto* body = new std::vector<std::uint8_t>(length);
  std::uint64_t got = 0;
  // pread may return less than asked, so reading continues until the length is reached, the file
  // ends early or an error occurs.
  while (got < length) {
    ssize_t r = ::pread(fd, body->data() + got, length - got, static_cast<off_t>(first + got));
    if (r <= 0) break;
    got += static_cast<std::uint64_t>(r);
  }
  ::close(fd);
  // After a short read the body shrinks to what arrived, so the stream length and Content-Range
  // match the bytes sent. This must precede taking the data pointer and size.
  body->resize(got);
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer d) { delete static_cast<std::vector<std::uint8_t>*>(d); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(got));
  gboolean uncertain = FALSE;
  // The type is guessed from the file name alone, as no content is passed in.
  gchar* type = g_content_type_guess(real.c_str(), nullptr, 0, &uncertain);
  gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  webkit_uri_scheme_response_set_content_type(response, mime ? mime : "application/octet-stream");
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  // The scheme is CORS-enabled, so the page's own fetch() of a picture (to
  // inline it in an export or a copy) needs the app's origin named here; an
  // <img> loads without it. Only a document view on the app origin with the
  // run's token gets this far.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(config::kAppOrigin).c_str());
  if (status == 206) {
    // The end is inclusive: first 0 with 100 bytes read gives "0-99". With nothing read the 1 is
    // not subtracted, which would wrap below zero when first is 0.
    std::string content_range = "bytes " + std::to_string(first) + "-" + std::to_string(first + got - (got ? 1 : 0)) +
                                "/" + std::to_string(size);
    soup_message_headers_append(headers, "Content-Range", content_range.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_free(type);
  g_free(mime);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace tolvane::platform
