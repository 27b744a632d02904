#pragma once
// A Beast body over SharedText, so that a response can carry a published snapshot's
// rendering without copying it.

#include "backend/runtime/asio.hpp"

#include <cstdint>
#include <utility>

#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include "backend/text/shared_text.hpp"

namespace corvane {

// It only writes (responses are never read into it).
struct SharedTextBody {
    using value_type = SharedText;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class writer {
    public:
        using const_buffers_type = boost::asio::const_buffer;

        template <bool isRequest, class Fields>
        writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body) : body_(body) {}

        void init(boost::beast::error_code& ec) { ec = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
            ec = {};
            return {{boost::asio::const_buffer(body_.data(), body_.size()), false}};
        }

    private:
        const value_type& body_;
    };
};

}  // namespace corvane
