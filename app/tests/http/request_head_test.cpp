#include <gtest/gtest.h>

#include <boost/beast/http/fields.hpp>

#include "backend/http/request_head.hpp"

namespace corvane {
namespace {

TEST(BodyFraming, OnlyATransferEncodingEndingInChunkedFramesABody) {
    struct Case { std::vector<const char*> codings; bool acceptable; };
    for (const Case& c : {Case{{}, true},
                          {{"chunked"}, true},
                          {{"Chunked"}, true},
                          {{"gzip, chunked"}, true},
                          {{"gzip", "chunked"}, true},
                          {{"chunked ,"}, true},
                          {{"gzip"}, false},
                          {{"chunked, gzip"}, false},
                          {{"chunked", "gzip"}, false},
                          {{"identity"}, false},
                          {{"chunked;x=1"}, false},
                          {{"xchunked"}, false},
                          {{""}, false}}) {
        boost::beast::http::fields fields;
        fields.insert(boost::beast::http::field::content_type, "text/plain");
        std::string shown;
        for (const char* coding : c.codings) {
            fields.insert(boost::beast::http::field::transfer_encoding, coding);
            // Another field between two Transfer-Encoding lines changes nothing.
            fields.insert(boost::beast::http::field::accept, "*/*");
            shown += std::string("[") + coding + "]";
        }
        EXPECT_EQ(body_framing_acceptable(fields), c.acceptable) << shown;
    }
}

}  // namespace
}  // namespace corvane
