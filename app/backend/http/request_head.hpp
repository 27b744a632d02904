#pragma once
// Checks on a request's head that must pass before its body is read.

#include <boost/beast/http/fields.hpp>

namespace corvane {

// A body is framed by Content-Length or by a Transfer-Encoding whose last coding is
// "chunked". Any other Transfer-Encoding leaves the end of the body unknown: a reader that
// guessed differently would take the rest for a second request. True when the fields frame
// the body soundly (or there is no Transfer-Encoding at all).
bool body_framing_acceptable(const boost::beast::http::fields& fields);

}  // namespace corvane
