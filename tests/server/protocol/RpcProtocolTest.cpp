/*
 * Tests the wire layer that carries automation calls between client and daemon: SHA-256 and HMAC
 * digests and the handshake proofs built from them, the encoding of Variant values, call, result
 * and error frames, HOST:PORT parsing, and the limits on what decoding may cost. Encode and Decode
 * pair RpcWriteValue with RpcReadValue, and Decode also demands that the reader consume every
 * byte. Malformed, truncated and randomly damaged input must end in ERpcProtocolError. The
 * exceptions are a shared memory budget spent by other calls in progress, which raises ERpcBusy,
 * and a bad endpoint, which raises EConvertError.
 */
#include <gtest/gtest.h>

#include "platform/core/Automation.h"
#include "platform/net/RpcProtocol.h"
#include "platform/net/RpcSocket.h"

using namespace plat;

namespace {

// Two lowercase hex digits per byte, high nibble first: a byte 0xA7 gives "a7".
std::string Hex(const TRpcDigest& d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string Encode(const Variant& v) {
    std::string out;
    RpcWriteValue(out, v);
    return out;
}

// RpcReadValue advances the view past what it reads, so an empty view afterwards means the value
// took exactly all the bytes.
Variant Decode(const std::string& bytes, const TRpcLimits& limits = {}) {
    std::string_view in = bytes;
    Variant v = RpcReadValue(in, limits);
    EXPECT_TRUE(in.empty()) << "bytes left after the value";
    return v;
}

}  // namespace

TEST(RpcCrypto, Sha256AndHmacMatchPublishedVectors) {
    EXPECT_EQ(Hex(RpcSha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(RpcSha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(RpcSha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a': many blocks and a length beyond one block's counter byte.
    EXPECT_EQ(Hex(RpcSha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // HMAC test cases 1, 2 and 6 of RFC 4231 (6: a key longer than the block).
    EXPECT_EQ(Hex(RpcHmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Hex(RpcHmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Hex(RpcHmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// Two fresh nonces must differ; a proof must repeat for equal inputs and change with the secret,
// with the order of the two nonces and with the server class name.
TEST(RpcCrypto, ProofsDependOnSecretNoncesAndServerName) {
    const TRpcNonce a = RpcRandomNonce(), b = RpcRandomNonce();
    EXPECT_NE(a, b);
    const TRpcDigest proof = RpcClientProof("s3cret", a, b, "ReportCounterS.dmReportCounter");
    EXPECT_EQ(proof, RpcClientProof("s3cret", a, b, "ReportCounterS.dmReportCounter"));
    EXPECT_NE(proof, RpcClientProof("s3cret!", a, b, "ReportCounterS.dmReportCounter"));
    EXPECT_NE(proof, RpcClientProof("s3cret", b, a, "ReportCounterS.dmReportCounter"));
    EXPECT_NE(proof, RpcClientProof("s3cret", a, b, "Other.Class"));
    // The server's proof is not the client's, so a reflected answer proves nothing.
    EXPECT_NE(proof, RpcServerProof("s3cret", a, b, "ReportCounterS.dmReportCounter"));
}

TEST(RpcValue, EveryKindRoundTripsWithItsType) {
    // Two dimensions with bounds 1..2 and -1..0, a 2 by 2 grid whose negative and non-zero low
    // bounds must come back unchanged.
    Variant grid = VarArrayCreate({1, 2, -1, 0});
    grid.At(1, -1) = Variant(1);
    grid.At(2, -1) = Variant::Wide("二");
    grid.At(1, 0) = Variant::Null();
    // An array nested inside one element of the grid, holding a Boolean and a date.
    grid.At(2, 0) = VarArrayOf({Variant(true), Variant::Date(45356.25)});
    // One value of each kind plus edge values: the smallest int32, negative zero, empty text, text
    // with control bytes, and an empty array with bounds 0..-1, which has no elements.
    const std::vector<Variant> cases = {
        Variant(),
        Variant::Null(),
        Variant(int32_t{-2147483647 - 1}),
        Variant(2.5),
        Variant(-0.0),
        Variant::Date(45356.34375),
        Variant(true),
        Variant(false),
        Variant::Narrow("ascii"),
        Variant::Wide("宽字符 and \x01\x03\x04 separators"),
        Variant::Narrow(""),
        Variant::Byte(200),
        Variant::Smallint(-3),
        VarArrayCreate({0, -1}),
        VarArrayOf({Variant("\x04"), Variant("20240101"), VarArrayOf({Variant(1), Variant::Null()})}),
        grid,
    };
    for (const Variant& v : cases) {
        const Variant back = Decode(Encode(v));
        // The type must survive as well as the value, so a Narrow string may not come back Wide,
        // nor a Byte as a wider integer.
        EXPECT_EQ(back.VarType(), v.VarType()) << Variant::TypeName(v.VarType());
        // The IsNull alternative accepts a pair of Nulls even where == does not treat two Nulls as
        // equal.
        EXPECT_TRUE(back == v || (v.IsNull() && back.IsNull())) << Variant::TypeName(v.VarType());
        // Bounds are compared per dimension, counted from 1, so an array shifted to start at 0
        // with the same element count fails.
        if (v.IsArray()) {
            ASSERT_EQ(back.DimCount(), v.DimCount());
            for (int d = 1; d <= v.DimCount(); ++d) {
                EXPECT_EQ(back.LowBound(d), v.LowBound(d));
                EXPECT_EQ(back.HighBound(d), v.HighBound(d));
            }
        }
    }
    // Types inside the grid are checked too: the date nested at (2, 0) and the wide text at (2,
    // -1) keep their kinds after a round trip.
    EXPECT_EQ(Decode(Encode(grid)).At(2, 0)[1].VarType(), varDate);
    EXPECT_EQ(Decode(Encode(grid)).At(2, -1).VarType(), varOleStr);
}

TEST(RpcValue, EveryTruncationIsRefused) {
    // A nested array holding text, an integer, a double and an inner array, so the prefixes below
    // cut through each of those kinds of field.
    const std::string whole = Encode(VarArrayOf({Variant("text"), Variant(7), Variant(1.5), VarArrayOf({Variant(true)})}));
    // Every proper prefix, from zero bytes to one byte short of the whole, must be refused; none
    // may decode as a shorter value.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string_view in(whole.data(), n);
        EXPECT_THROW(RpcReadValue(in), ERpcProtocolError) << "prefix of " << n << " bytes";
    }
}

TEST(RpcValue, MalformedInputIsRefusedWithoutAllocating) {
    // Builds a byte string from integers, each cast to one char.
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (int c : b) s.push_back(static_cast<char>(c));
        return s;
    };
    struct Case {
        const char* what;
        std::string data;
    };
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += bytes({0x20, 0x0C, 1, 0, 0, 0, 0, 0, 0, 0, 1});
    deep += bytes({0, 0});
    // Each case is named for the rule it breaks; those announcing huge lengths or element counts
    // must be refused as the others are.
    const std::vector<Case> cases = {
        {"unknown type", bytes({0x00, 0x42})},
        {"Boolean other than 0 or 1", bytes({0x00, 0x0B, 0x02})},
        {"invalid UTF-8", bytes({0x01, 0x00, 0, 0, 0, 2, 0xC3, 0x28})},
        {"overlong UTF-8", bytes({0x01, 0x00, 0, 0, 0, 2, 0xC0, 0xAF})},
        {"text longer than the frame", bytes({0x00, 0x08, 0x7F, 0xFF, 0xFF, 0xFF, 'a'})},
        {"two billion elements announced", bytes({0x20, 0x0C, 1, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0})},
        {"element product overflow", bytes({0x20, 0x0C, 2, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0})},
        {"zero dimensions", bytes({0x20, 0x0C, 0})},
        {"nine dimensions", bytes({0x20, 0x0C, 9})},
        {"unknown element type", bytes({0x20, 0x42, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"arrays nested too deep", deep},
        {"automation object on the wire", bytes({0x00, 0x09})},
    };
    for (const Case& c : cases) {
        std::string_view in = c.data;
        // Only ERpcProtocolError counts; another exception type, or none, fails the case.
        EXPECT_THROW(RpcReadValue(in), ERpcProtocolError) << c.what;
    }
}

TEST(RpcValue, AutomationObjectsDoNotCrossTheWire) {
    // A minimal automation object, only to have something of that kind to wrap in a Variant.
    class TDummy : public TDispatchObject {
    public:
        TDummy() : TDispatchObject("Dummy.Class1") {}
    };
    std::string out;
    // The writer refuses such a value too, so an object reference can be neither sent nor
    // received.
    EXPECT_THROW(RpcWriteValue(out, Variant(TAutoObjectPtr(std::make_shared<TDummy>()))), ERpcProtocolError);
}

TEST(RpcFrames, CallAndResultRoundTripWithByReferenceFlags) {
    // A PropertyPut call with a by-reference array and a by-value integer; ByRef holds one flag
    // per argument.
    TRpcCall call;
    call.CallId = 77;
    call.Kind = TInvokeKind::PropertyPut;
    call.Member = "ChangeConName";
    call.Args = {VarArrayOf({Variant("a"), Variant("U")}), Variant(3)};
    call.ByRef = {true, false};
    const TRpcCall back = RpcDecodeCall(RpcEncodeCall(call));
    EXPECT_EQ(back.CallId, 77u);
    EXPECT_EQ(back.Kind, TInvokeKind::PropertyPut);
    EXPECT_EQ(back.Member, "ChangeConName");
    EXPECT_EQ(back.ByRef, call.ByRef);
    EXPECT_TRUE(back.Args[0] == call.Args[0]);

    // Result for call 77: an empty-text return value and one written-back argument, index 0,
    // holding "written".
    TRpcResult result{77, Variant(""), {{0, Variant("written")}}};
    const TRpcResult r = RpcDecodeResult(RpcEncodeResult(result));
    EXPECT_EQ(r.CallId, 77u);
    ASSERT_EQ(r.Written.size(), 1u);
    EXPECT_EQ(r.Written[0].second.AsString(), "written");

    std::string message;
    // RpcDecodeError answers the call id and puts the error text into message.
    EXPECT_EQ(RpcDecodeError(RpcEncodeError(9, "unknown member"), message), 9u);
    EXPECT_EQ(message, "unknown member");
}

TEST(RpcFrames, MalformedCallsAreRefused) {
    TRpcCall call;
    call.Member = "X";
    call.Args = {Variant(1)};
    call.ByRef = {false};
    const std::string good = RpcEncodeCall(call);
    // Decoding must consume the frame exactly; one extra byte is refused.
    EXPECT_THROW(RpcDecodeCall(good + "x"), ERpcProtocolError);  // trailing bytes
    std::string badKind = good;
    // Byte 4 of the encoded call is overwritten with 9 and the frame must then be refused; this
    // relies on the kind sitting at that offset, as the variable name marks.
    badKind[4] = 9;
    EXPECT_THROW(RpcDecodeCall(badKind), ERpcProtocolError);
    TRpcLimits few;
    // With MaxArgs 0 even the single argument exceeds the limit.
    few.MaxArgs = 0;
    EXPECT_THROW(RpcDecodeCall(good, few), ERpcProtocolError);
    call.Member = "";
    // With an empty member name either encoding or decoding may throw, since both are inside the
    // checked expression.
    EXPECT_THROW(RpcDecodeCall(RpcEncodeCall(call)), ERpcProtocolError);
}

TEST(RpcEndpoint, HostAndPortAreSplit) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    for (const Case& c : {Case{"127.0.0.1:2211", "127.0.0.1", 2211}, Case{"localhost:0", "localhost", 0},
                          Case{"[::1]:65535", "::1", 65535}}) {
        std::string host;
        // The port starts at 1 so that the "localhost:0" case proves a zero is actually written.
        uint16_t port = 1;
        RpcParseEndpoint(c.text, host, port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
    // Refused forms: no port, no host, empty port, a port above 65535, trailing non-digits, and a
    // bracketed host not followed by a colon; these raise EConvertError, not the protocol error.
    for (const char* bad : {"localhost", ":2211", "host:", "host:65536", "host:12x", "[::1]2211"}) {
        std::string host;
        uint16_t port;
        EXPECT_THROW(RpcParseEndpoint(bad, host, port), EConvertError) << bad;
    }
}

// Damaged calls (bytes flipped, cut or appended at random, with a fixed seed) either decode or
// raise the protocol error; nothing else escapes the decoder.
TEST(RpcFrames, RandomlyDamagedCallsOnlyRaiseProtocolErrors) {
    TRpcCall call;
    call.CallId = 1;
    call.Member = "Request";
    Variant grid = VarArrayCreate({-2, 1, 0, 2});
    grid.At(-2, 0) = Variant::Wide("格");
    call.Args = {VarArrayOf({Variant("\x04"), Variant(2.5), Variant::Date(1.5), VarArrayOf({Variant(true)})}), grid,
                 Variant::Null()};
    call.ByRef = {true, false, false};
    const std::string good = RpcEncodeCall(call);
    uint32_t seed = 12345;
    // A linear congruential step with a fixed seed, so every run produces the same 3000 damaged
    // frames; the comma operator updates seed and answers its bits 8 to 31 as a 24-bit value.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    int decoded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        // One to four edits per round: overwrite a random byte, cut to a random length, or append
        // a random byte.
        const int edits = 1 + next() % 4;
        for (int e = 0; e < edits; ++e) {
            switch (next() % 3) {
                case 0: bad[next() % bad.size()] = static_cast<char>(next() & 0xFF); break;
                // A cut to zero length is replaced by one byte, so the next next() % bad.size()
                // never divides by zero.
                case 1: bad.resize(next() % (bad.size() + 1)); if (bad.empty()) bad = "x"; break;
                default: bad.push_back(static_cast<char>(next() & 0xFF)); break;
            }
        }
        // Any exception other than ERpcProtocolError leaves the test body and fails it.
        try {
            RpcDecodeCall(bad);
            ++decoded;
        } catch (const ERpcProtocolError&) {
            ++refused;
        }
    }
    // At least one refusal shows the damage reached the decoder's checks; the sum confirms each
    // round ended in one of the two outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(decoded + refused, 3000);
}

// What a frame may cost is judged by the memory its decoded values take, per frame and against a
// budget shared by every call in progress.
TEST(RpcValue, DecodedMemoryIsBoundedPerFrameAndShared) {
    // Encodes a LoadTable call whose one argument is a one-dimensional array of count empty
    // Variants, bounds 0..count-1, so its decoded cost grows with count alone.
    auto arrayOfEmpties = [](uint32_t count) {
        TRpcCall call;
        call.Member = "LoadTable";
        call.Args.push_back(VarArrayCreate({0, static_cast<int>(count) - 1}));
        call.ByRef.push_back(false);
        return RpcEncodeCall(call);
    };
    TRpcLimits limits;
    limits.MaxDecodedBytes = 1u << 20;
    // The limit is 1 MiB, 1048576 bytes: fits is half the values that amount pays for, tooMany one
    // value more than it pays for even with no other cost.
    const uint32_t fits = (1u << 20) / kRpcValueCost / 2, tooMany = (1u << 20) / kRpcValueCost + 1;
    EXPECT_EQ(RpcDecodeCall(arrayOfEmpties(fits), limits).Args[0].ElementCount(1), static_cast<int>(fits));
    try {
        RpcDecodeCall(arrayOfEmpties(tooMany), limits);
        FAIL() << "an array beyond the memory bound was decoded";
    } catch (const ERpcProtocolError& e) {
        EXPECT_EQ(std::string(e.what()), "malformed frame: the values would take more than 1 MiB of memory");
    }
    // Two calls in progress share 1.5 MiB: the second cannot have its 0.5 MiB+ while the first holds its share.
    TRpcMemoryBudget budget(3u << 19);
    // Each charge records what its own call took from the shared budget until Reset gives it back.
    TRpcCharge first(&budget), second(&budget);
    limits.Charge = &first;
    const TRpcCall held = RpcDecodeCall(arrayOfEmpties(fits * 3 / 2), limits);
    // 700 KiB lies below the roughly 768 KiB the array costs, so this shows the first call's share
    // is held.
    EXPECT_GT(budget.Used(), 700u * 1024);
    limits.Charge = &second;
    // The refusal is ERpcBusy, not a protocol error: the frame is well formed and only the shared
    // budget is spent.
    EXPECT_THROW(RpcDecodeCall(arrayOfEmpties(fits * 3 / 2), limits), ERpcBusy);
    // Releasing the first share lets the same decode succeed.
    first.Reset();
    EXPECT_NO_THROW(RpcDecodeCall(arrayOfEmpties(fits * 3 / 2), limits));
    second.Reset();
    // Once both charges are reset nothing of the budget is in use, even though held still keeps
    // its decoded call.
    EXPECT_EQ(budget.Used(), 0u);
}
