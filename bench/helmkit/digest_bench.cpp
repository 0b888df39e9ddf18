// MD5 and SHA-256 throughput of helmkit next to OpenSSL's on one 256 MiB buffer.
#include <helmkit/md5.h>
#include <helmkit/sha256.h>

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// This size must stay a multiple of 8 and of kFeedSize, because the fill loop copies 8 bytes at a
// time and md5Helmkit always passes a whole kFeedSize block.
const std::size_t kBufferSize = benchsupport::sized(std::size_t(256) << 20, std::size_t(1) << 20);
// The download pipeline feeds files to MD5 in blocks of this size.
constexpr unsigned kFeedSize = 1024;

// Built once, on the first call, as a function-local static and shared by all four benchmarks, so
// they hash identical bytes. Each benchmark calls it before its timed loop, so the fill is never
// timed.
const std::vector<char>& buffer()
{
    static const std::vector<char> bytes = [] {
        std::vector<char> random(kBufferSize);
        std::mt19937_64 engine(256);
        for (std::size_t i = 0; i < random.size(); i += 8) {
            const std::uint64_t word = engine();
            std::memcpy(random.data() + i, &word, 8);
        }
        return random;
    }();
    return bytes;
}

void finish(benchmark::State& state)
{
    // Reports iterations times the buffer size; bench_main reads the resulting bytes_per_second
    // counter to pair each helmkit benchmark with its OpenSSL counterpart.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferSize));
}

void md5Helmkit(benchmark::State& state)
{
    const auto& bytes = buffer();
    for (auto _ : state) {
        // A fresh MD5 object per iteration, so each iteration hashes the buffer from the start.
        helmkit::MD5 md5;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t offset = 0; offset < bytes.size(); offset += kFeedSize)
            md5.update(data + offset, kFeedSize);
        md5.finalize();
        // The digest is kept alive so the compiler cannot drop the hashing.
        benchmark::DoNotOptimize(md5.hexdigest());
    }
    finish(state);
}

// One context is reused, and EVP_DigestInit_ex resets it at each iteration. feedSize splits the
// buffer into equal updates, so it must divide kBufferSize.
void opensslDigest(benchmark::State& state, const EVP_MD* type, std::size_t feedSize)
{
    const auto& bytes = buffer();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        unsigned char out[EVP_MAX_MD_SIZE];
        EVP_DigestInit_ex(context, type, nullptr);
        for (std::size_t offset = 0; offset < bytes.size(); offset += feedSize)
            EVP_DigestUpdate(context, bytes.data() + offset, feedSize);
        EVP_DigestFinal_ex(context, out, nullptr);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    finish(state);
}

void md5OpenSsl(benchmark::State& state)
{
    opensslDigest(state, EVP_md5(), kFeedSize);
}

void sha256Helmkit(benchmark::State& state)
{
    const auto& bytes = buffer();
    for (auto _ : state) {
        unsigned char out[32];
        helmkit::sha256::digest(bytes.data(), bytes.data() + bytes.size(), out, out + sizeof out);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void sha256OpenSsl(benchmark::State& state)
{
    // SHA-256 gets the whole buffer in one update, matching helmkit's single digest call, while
    // MD5 uses kFeedSize blocks on both sides.
    opensslDigest(state, EVP_sha256(), kBufferSize);
}

void configure(benchmark::internal::Benchmark* bench)
{
    // One iteration per repetition, since each iteration hashes the whole buffer; bench_main
    // compares the best rate over the repetitions.
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(benchsupport::sized(5, 1));
}

BENCHMARK(md5Helmkit)->Name("md5/helmkit")->Apply(configure);
BENCHMARK(md5OpenSsl)->Name("md5/openssl")->Apply(configure);
BENCHMARK(sha256Helmkit)->Name("sha256/helmkit")->Apply(configure);
BENCHMARK(sha256OpenSsl)->Name("sha256/openssl")->Apply(configure);

} // namespace
