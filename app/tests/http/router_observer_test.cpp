#include "router_test_support.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

namespace http = boost::beast::http;
using testing::header;
using testing::RouterFixture;

class ObserverUpdateTest : public ::testing::Test, public RouterFixture {
protected:
    Router router{parts(), std::nullopt, testing::kPort};

    HttpResponse put(std::string body, const char* content_type = "application/json") {
        auto r = request(http::verb::put, "/api/v1/observer");
        if (content_type) r.set(http::field::content_type, content_type);
        r.body() = std::move(body);
        r.prepare_payload();
        return call(router, std::move(r));
    }
};

TEST_F(ObserverUpdateTest, GetAnswersTheObserverInDeclaredOrder) {
    auto response = get(router, "/api/v1/observer");
    EXPECT_EQ(response.result_int(), 200);
    EXPECT_EQ(header(response, http::field::content_type), "application/json");
    EXPECT_EQ(response.body(),
              R"({"name":"Atlanta, GA","latitude_deg":33.749,"longitude_deg":-84.388,"elevation_m":320.0})");
}

TEST_F(ObserverUpdateTest, GoodBodiesAreStoredAndAnswered) {
    struct Case { const char* body; const char* content_type; const char* stored; };
    for (const Case c : {
             Case{R"({"name":"  Paris  ","latitude_deg":48.85,"longitude_deg":2.35,"elevation_m":35,"zip":"x"})",
                  "application/json",
                  R"({"name":"Paris","latitude_deg":48.85,"longitude_deg":2.35,"elevation_m":35.0})"},
             {R"({"elevation_m":-500,"longitude_deg":180,"latitude_deg":-90,"name":"Edge"})",
              "application/json; charset=utf-8",
              R"({"name":"Edge","latitude_deg":-90.0,"longitude_deg":180.0,"elevation_m":-500.0})"},
             {R"({"name":"Zero","latitude_deg":0,"longitude_deg":0,"elevation_m":10000.0})", "Application/JSON",
              R"({"name":"Zero","latitude_deg":0.0,"longitude_deg":0.0,"elevation_m":10000.0})"},
             {R"({"name":"Z\u00fcrich \"Altstadt\"","latitude_deg":47.37,"longitude_deg":8.54,"elevation_m":408.5})",
              "application/json",
              R"({"name":"Zürich \"Altstadt\"","latitude_deg":47.37,"longitude_deg":8.54,"elevation_m":408.5})"}}) {
        auto response = put(c.body, c.content_type);
        EXPECT_EQ(response.result_int(), 200) << c.body << "\n" << response.body();
        EXPECT_EQ(header(response, http::field::content_type), "application/json");
        EXPECT_EQ(response.body(), c.stored);
        EXPECT_EQ(get(router, "/api/v1/observer").body(), c.stored);
    }
    EXPECT_EQ(state.observer->get().name, "Zürich \"Altstadt\"");
}

TEST_F(ObserverUpdateTest, BadBodiesNameTheMemberAndChangeNothing) {
    const std::string hundred(100, 'x');
    const std::string hundred_wide = [] { std::string s; for (int i = 0; i < 100; ++i) s += "é"; return s; }();
    auto body = [](const std::string& name, const std::string& lat, const std::string& lon, const std::string& elev) {
        return R"({"name":)" + name + R"(,"latitude_deg":)" + lat + R"(,"longitude_deg":)" + lon +
               R"(,"elevation_m":)" + elev + "}";
    };
    const std::string object = "body must be a JSON object with name, latitude_deg, longitude_deg and elevation_m";
    const std::string name = "name must be text of 1 to 100 characters";
    const std::string lat = "latitude_deg must be a number from -90 to 90";
    const std::string lon = "longitude_deg must be a number from -180 to 180";
    const std::string elev = "elevation_m must be a number from -500 to 10000";
    struct Case { std::string body; std::string message; };
    for (const Case& c : {Case{"", object},
                          {"{", object},
                          {"[1,2]", object},
                          {"null", object},
                          {R"({"name":"A"} x)", object},
                          {"{\"name\":\"\xFF\",\"latitude_deg\":1}", object},
                          {body(R"("   ")", "1", "1", "1"), name},
                          {body(R"("")", "1", "1", "1"), name},
                          {body("42", "1", "1", "1"), name},
                          {body("null", "1", "1", "1"), name},
                          {body('"' + hundred + "x\"", "1", "1", "1"), name},
                          {R"({"latitude_deg":1,"longitude_deg":1,"elevation_m":1})", name},
                          {body(R"("A")", "90.0001", "1", "1"), lat},
                          {body(R"("A")", R"("45")", "1", "1"), lat},
                          {body(R"("A")", "true", "1", "1"), lat},
                          {body(R"("A")", "null", "1", "1"), lat},
                          {body(R"("A")", "1e400", "1", "1"), object},  // the JSON reader refuses it outright
                          {R"({"name":"A","longitude_deg":1,"elevation_m":1})", lat},
                          {body(R"("A")", "1", "-180.5", "1"), lon},
                          {body(R"("A")", "1", "[1]", "1"), lon},
                          {body(R"("A")", "1", "1", "10000.01"), elev},
                          {body(R"("A")", "1", "1", "-501"), elev},
                          {body(R"("A")", "95", "1", "-501"), lat}}) {
        auto response = put(c.body);
        EXPECT_EQ(response.result_int(), 400) << c.body;
        EXPECT_EQ(header(response, http::field::content_type), "text/plain; charset=utf-8");
        EXPECT_EQ(response.body(), c.message) << c.body;
    }
    EXPECT_EQ(state.observer->get(), Observer::atlanta());

    // The limits themselves are fine, counted in characters rather than bytes.
    EXPECT_EQ(put(body('"' + hundred + '"', "1", "1", "1")).result_int(), 200);
    EXPECT_EQ(put(body('"' + hundred_wide + '"', "1", "1", "1")).result_int(), 200);
}

TEST_F(ObserverUpdateTest, WrongContentTypeAndOversizedBodies) {
    const std::string good = R"({"name":"A","latitude_deg":1,"longitude_deg":1,"elevation_m":1})";
    for (const char* type : {static_cast<const char*>(nullptr), "text/plain", "application/jsonx",
                             "application/x-www-form-urlencoded", "multipart/form-data"}) {
        auto response = put(good, type);
        EXPECT_EQ(response.result_int(), 415) << (type ? type : "(none)");
        EXPECT_EQ(response.body(), "content-type must be application/json");
    }
    const std::string padded = good.substr(0, good.size() - 1) + ",\"pad\":\"" + std::string(4096, ' ') + "\"}";
    auto response = put(padded);
    EXPECT_EQ(response.result_int(), 413);
    EXPECT_EQ(header(response, http::field::content_type), "text/plain; charset=utf-8");
    EXPECT_FALSE(response.body().empty());

    std::string exactly_limit = good.substr(0, good.size() - 1) + ",\"pad\":\"\"}";
    exactly_limit.insert(exactly_limit.size() - 2, 4096 - exactly_limit.size(), ' ');
    ASSERT_EQ(exactly_limit.size(), 4096u);
    EXPECT_EQ(put(exactly_limit).result_int(), 200);
}

TEST_F(ObserverUpdateTest, ObserverRouteOnlyTakesGetHeadPut) {
    auto response = call(router, request(http::verb::post, "/api/v1/observer"));
    EXPECT_EQ(response.result_int(), 405);
    EXPECT_EQ(header(response, http::field::allow), "GET, HEAD, PUT");
}

}  // namespace
}  // namespace corvane
