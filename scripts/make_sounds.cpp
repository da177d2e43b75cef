// Writes the game's sound clips (assets/Sounds/*.ogg) from our own synthesis:
// FM bells and electric piano, soft pads, plucked bass, a marimba, filtered noise and
// a small stereo reverb, all computed here; nothing is sampled. Every clip is a pure
// function of this file, and the OGG streams get a fixed serial number, so running
// the program again writes the same bytes (with the same libsndfile / libvorbis).
//
//     cmake --build --preset release --target make_sounds
//     build/release/make_sounds assets/Sounds
//
// Music is rendered as seamless loops: note tails that run past the loop's end are
// folded back onto its start, and the reverb runs over the loop twice with the second
// pass kept, so the end flows into the beginning without a click.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2 * kPi;

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    size_t size() const { return l.size(); }
    void Add(size_t i, double v, double pan) {  // pan -1 (left) .. 1 (right), equal power
        if (i >= l.size()) return;
        const double a = (pan + 1) * kPi / 4;
        l[i] += float(v * std::cos(a));
        r[i] += float(v * std::sin(a));
    }
};

// Deterministic noise (a 32-bit LCG).
struct Noise {
    uint32_t s = 12345;
    double Next() {
        s = s * 1664525u + 1013904223u;
        return double(s) / 2147483648.0 - 1.0;
    }
};

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Envelope: linear attack, exponential decay with time constant `decay`, and a short
// release fade at `length` so that nothing ends with a step.
double Env(double t, double attack, double decay, double length) {
    if (t < 0 || t >= length) return 0;
    double e = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    const double release = std::min(0.05, length * 0.2);
    if (t > length - release) e *= (length - t) / release;
    return e;
}

// ---- instruments: each adds one note to a buffer ----

// FM bell: bright inharmonic partials that ring, the "shine" of the game.
void Bell(Stereo& out, double start, double note, double amp, double length, double pan, double ratio = 3.5) {
    const double f = Midi(note);
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double index = 2.2 * std::exp(-t / 0.35);
        const double m = std::sin(kTau * f * ratio * t);
        const double v = std::sin(kTau * f * t + index * m) * Env(t, 0.004, length * 0.35, length);
        out.Add(i0 + k, amp * v, pan);
    }
}

// FM electric piano: modulator at the carrier's frequency, a soft attack bark.
void Piano(Stereo& out, double start, double note, double amp, double length, double pan) {
    const double f = Midi(note);
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double index = 0.3 + 1.2 * std::exp(-t / 0.25);
        const double m = std::sin(kTau * f * t);
        const double v = (std::sin(kTau * f * t + index * m) + 0.15 * std::sin(kTau * 2 * f * t)) *
                         Env(t, 0.006, 0.9, length);
        out.Add(i0 + k, amp * v, pan);
    }
}

// Pad: detuned sines with their octave, slow swell in and out.
void Pad(Stereo& out, double start, double note, double amp, double length, double pan) {
    const double f = Midi(note);
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    const double attack = std::min(1.2, length * 0.4), release = std::min(1.5, length * 0.5);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        double e = std::min(1.0, t / attack) * std::min(1.0, (length - t) / release);
        e = e * e * (3 - 2 * e);
        const double v = std::sin(kTau * f * 0.998 * t) + std::sin(kTau * f * 1.002 * t + 1.3) +
                         0.35 * std::sin(kTau * f * 2.001 * t + 0.4) + 0.12 * std::sin(kTau * f * 3 * t);
        // Each detuned pair beats slowly: a gentle shimmer that moves across the stereo field.
        const double wobble = 0.3 * std::sin(kTau * 0.15 * t + note);
        out.Add(i0 + k, amp * 0.4 * v * e, std::clamp(pan + wobble, -1.0, 1.0));
    }
}

// Plucked bass: sine with a touch of second harmonic, warm and round.
void Bass(Stereo& out, double start, double note, double amp, double length) {
    const double f = Midi(note);
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double v = (std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2 * f * t) * std::exp(-t / 0.15)) *
                         Env(t, 0.008, 0.7, length);
        out.Add(i0 + k, amp * v, 0);
    }
}

// Marimba: fundamental and the fourth harmonic, short and woody.
void Marimba(Stereo& out, double start, double note, double amp, double length, double pan) {
    const double f = Midi(note);
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double v = std::sin(kTau * f * t) * Env(t, 0.002, 0.3, length) +
                         0.3 * std::sin(kTau * 4 * f * t) * Env(t, 0.001, 0.05, length);
        out.Add(i0 + k, amp * v, pan);
    }
}

// Shaker: band-limited noise burst (two one-pole filters make a band-pass).
void Shaker(Stereo& out, double start, double amp, double pan, Noise& noise) {
    const size_t i0 = size_t(start * kRate);
    const size_t n = size_t(0.08 * kRate);
    double lp = 0, lp2 = 0;
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double x = noise.Next();
        lp += 0.5 * (x - lp);
        lp2 += 0.08 * (lp - lp2);
        out.Add(i0 + k, amp * (lp - lp2) * Env(t, 0.004, 0.02, 0.08), pan);
    }
}

// ---- effects ----

// A small stereo reverb: four feedback combs with damping and two all-passes per side.
class Reverb {
public:
    Reverb(double roomSeconds, double feedback, double damp) : feedback_(feedback), damp_(damp) {
        const std::array<double, 4> combs = {1.0, 1.137, 1.283, 1.377};
        for (int side = 0; side < 2; ++side) {
            for (double c : combs) comb_[side].push_back(Line(size_t(roomSeconds * c * kRate) + size_t(side * 23)));
            allpass_[side].push_back(Line(size_t(0.0051 * kRate) + size_t(side * 11)));
            allpass_[side].push_back(Line(size_t(0.0017 * kRate) + size_t(side * 7)));
        }
    }
    // Returns the wet signal of one side for one dry input sample.
    double Process(int side, double in) {
        double sum = 0;
        for (auto& c : comb_[side]) {
            const double y = c.buf[c.pos];
            c.filter += damp_ * (y - c.filter);
            c.buf[c.pos] = float(in + c.filter * feedback_);
            c.pos = (c.pos + 1) % c.buf.size();
            sum += y;
        }
        double x = sum * 0.25;
        for (auto& a : allpass_[side]) {
            const double y = a.buf[a.pos];
            a.buf[a.pos] = float(x + y * 0.5);
            a.pos = (a.pos + 1) % a.buf.size();
            x = y - x * 0.5;
        }
        return x;
    }

private:
    struct Line {
        explicit Line(size_t n) : buf(std::max<size_t>(n, 1), 0.0f) {}
        std::vector<float> buf;
        size_t pos = 0;
        double filter = 0;
    };
    std::array<std::vector<Line>, 2> comb_, allpass_;
    double feedback_, damp_;
};

// Adds reverb to a one-shot (the tail is kept: the buffer should have room for it).
void AddReverb(Stereo& s, double wet, double room = 0.045, double feedback = 0.78) {
    Reverb rv(room, feedback, 0.35);
    for (size_t i = 0; i < s.size(); ++i) {
        const double mono = 0.5 * (s.l[i] + s.r[i]);
        s.l[i] += float(wet * rv.Process(0, mono));
        s.r[i] += float(wet * rv.Process(1, mono));
    }
}

// A seamless loop: tails past `loopFrames` fold onto the start; the reverb runs over the
// loop twice and the second pass is kept.
Stereo FinishLoop(const Stereo& dry, size_t loopFrames, double wet) {
    Stereo folded(loopFrames);
    for (size_t i = 0; i < dry.size(); ++i) {
        folded.l[i % loopFrames] += dry.l[i];
        folded.r[i % loopFrames] += dry.r[i];
    }
    Reverb rv(0.05, 0.82, 0.3);
    Stereo out(loopFrames);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < loopFrames; ++i) {
            const double mono = 0.5 * (folded.l[i] + folded.r[i]);
            const double wl = rv.Process(0, mono), wr = rv.Process(1, mono);
            if (pass == 1) {
                out.l[i] = float(folded.l[i] + wet * wl);
                out.r[i] = float(folded.r[i] + wet * wr);
            }
        }
    return out;
}

// Scales to a peak of `peakDb` dBFS.
void Normalize(Stereo& s, double peakDb) {
    float peak = 1e-9f;
    for (size_t i = 0; i < s.size(); ++i) peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    const float g = float(std::pow(10.0, peakDb / 20) / peak);
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// ---- OGG output with a fixed stream serial number ----

uint32_t OggCrc(const unsigned char* data, size_t n) {
    static std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int j = 0; j < 8; ++j) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ data[i]];
    return crc;
}

// Rewrites every page's serial number (libsndfile draws a random one) and its checksum.
bool FixSerial(const std::string& file, uint32_t serial) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    size_t p = 0;
    while (p + 27 <= b.size()) {
        if (b[p] != 'O' || b[p + 1] != 'g' || b[p + 2] != 'g' || b[p + 3] != 'S') return false;
        const size_t segments = b[p + 26];
        if (p + 27 + segments > b.size()) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += b[p + 27 + i];
        const size_t len = 27 + segments + body;
        if (p + len > b.size()) return false;
        for (int i = 0; i < 4; ++i) b[p + 14 + size_t(i)] = (serial >> (8 * i)) & 0xff;
        for (int i = 0; i < 4; ++i) b[p + 22 + size_t(i)] = 0;
        const uint32_t crc = OggCrc(&b[p], len);
        for (int i = 0; i < 4; ++i) b[p + 22 + size_t(i)] = (crc >> (8 * i)) & 0xff;
        p += len;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

bool WriteOgg(const std::string& dir, const std::string& name, const Stereo& s, double quality) {
    const std::string file = dir + "/" + name + ".ogg";
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = kRate;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    std::vector<float> inter(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        inter[2 * i] = std::clamp(s.l[i], -1.0f, 1.0f);
        inter[2 * i + 1] = std::clamp(s.r[i], -1.0f, 1.0f);
    }
    // In blocks: the Vorbis writer of libsndfile is happiest with moderate chunks.
    constexpr size_t kBlock = 4096;
    for (size_t i = 0; i < s.size(); i += kBlock)
        sf_writef_float(f, inter.data() + 2 * i, sf_count_t(std::min(kBlock, s.size() - i)));
    sf_close(f);
    uint32_t serial = 0x4d455243u;  // any fixed value; one per clip keeps streams apart
    for (char c : name) serial = serial * 31u + uint32_t(uint8_t(c));
    if (!FixSerial(file, serial)) {
        std::fprintf(stderr, "%s: unexpected OGG page layout\n", file.c_str());
        return false;
    }
    std::printf("%-14s %6.2f s\n", name.c_str(), double(s.size()) / kRate);
    return true;
}

// ---- music ----

struct Chord {
    int root;                 // bass note (MIDI)
    std::vector<int> tones;   // pad voicing
    std::vector<int> arp;     // arpeggio notes
};

// "Stillwater": the early levels. C major at 84 beats a minute; a bell arpeggio in
// eighths over soft pads and a walking bass, a slow melody on the electric piano in
// the second half. 16 bars of 4 beats.
Stereo MusicEarly() {
    const double beat = 60.0 / 84;
    const int bars = 16;
    const size_t loop = size_t(std::lround(bars * 4 * beat * kRate));
    Stereo s(loop + size_t(6 * kRate));
    const std::vector<Chord> prog = {
        {48, {60, 64, 67, 71}, {72, 76, 79, 83, 79, 76, 74, 76}},   // Cmaj7
        {45, {57, 60, 64, 67}, {69, 72, 76, 79, 76, 72, 71, 72}},   // Am7
        {41, {57, 60, 64, 65}, {69, 72, 77, 81, 77, 72, 74, 72}},   // Fmaj7
        {43, {55, 59, 62, 64}, {67, 71, 74, 76, 74, 71, 69, 71}},   // G6
    };
    // Second half: Em7, Am7, Dm7, Gsus -> G.
    const std::vector<Chord> prog2 = {
        {40, {55, 59, 62, 64}, {71, 74, 76, 79, 76, 74, 71, 67}},   // Em7
        {45, {57, 60, 64, 67}, {72, 76, 79, 81, 79, 76, 72, 69}},   // Am7
        {38, {53, 57, 60, 62}, {69, 72, 74, 77, 74, 72, 69, 65}},   // Dm7
        {43, {55, 60, 62, 67}, {67, 72, 74, 79, 74, 71, 67, 62}},   // Gsus4
    };
    const std::vector<std::pair<int, double>> melody = {
        // (note, beats) over bars 9..16; 0 is a rest.
        {76, 2}, {74, 1}, {72, 1}, {71, 3}, {0, 1}, {72, 2}, {76, 2}, {79, 3}, {0, 1},
        {77, 2}, {76, 1}, {74, 1}, {72, 3}, {0, 1}, {71, 2}, {72, 1}, {74, 1}, {67, 4},
    };
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = bar < 8 ? prog[size_t(bar % 4)] : prog2[size_t(bar % 4)];
        const double t0 = bar * 4 * beat;
        for (size_t i = 0; i < c.tones.size(); ++i)
            Pad(s, t0, c.tones[i], 0.05, 4 * beat + 0.6, -0.5 + double(i) / 3.0);
        Bass(s, t0, c.root, 0.22, 2 * beat);
        Bass(s, t0 + 2 * beat, c.root + (bar % 2 ? 7 : 12), 0.16, 1.5 * beat);
        Bass(s, t0 + 3.5 * beat, c.root + 7, 0.12, 0.5 * beat);
        for (size_t i = 0; i < c.arp.size(); ++i) {
            const double vel = (i % 2 == 0 ? 0.075 : 0.055) * (bar < 2 ? 0.7 + 0.15 * bar : 1.0);
            Bell(s, t0 + double(i) * beat / 2, c.arp[i], vel, 1.6, (i % 2 ? 0.45 : -0.45));
        }
    }
    double t = 8 * 4 * beat;
    for (auto [note, beats] : melody) {
        if (note) Piano(s, t, note, 0.11, beats * beat + 0.4, 0.1);
        t += beats * beat;
    }
    Stereo out = FinishLoop(s, loop, 0.35);
    Normalize(out, -4);
    return out;
}

// "Quicksilver": the later levels. D dorian at 96 beats a minute, a marimba ostinato
// in sixteenth-note pairs, shaker on the off-beats, bell answers and pads. 16 bars.
Stereo MusicLater() {
    const double beat = 60.0 / 96;
    const int bars = 16;
    const size_t loop = size_t(std::lround(bars * 4 * beat * kRate));
    Stereo s(loop + size_t(6 * kRate));
    Noise noise;
    const std::vector<Chord> prog = {
        {38, {57, 60, 64, 65}, {62, 69, 65, 72, 69, 65, 64, 65}},   // Dm9 (D F A C E)
        {46, {58, 62, 65, 69}, {62, 70, 65, 74, 70, 65, 69, 65}},   // Bbmaj7
        {43, {55, 58, 62, 65}, {62, 67, 70, 74, 70, 67, 65, 67}},   // Gm7
        {45, {57, 61, 64, 67}, {61, 69, 64, 73, 69, 64, 67, 64}},   // A7
    };
    const std::vector<Chord> prog2 = {
        {41, {57, 60, 64, 65}, {65, 72, 69, 76, 72, 69, 67, 69}},   // Fmaj7
        {48, {55, 60, 64, 67}, {64, 72, 67, 76, 72, 67, 64, 67}},   // C
        {46, {58, 62, 65, 69}, {65, 74, 70, 77, 74, 70, 69, 70}},   // Bbmaj7
        {45, {57, 61, 64, 69}, {64, 73, 69, 76, 73, 69, 64, 61}},   // A
    };
    const std::vector<std::pair<int, double>> answer = {
        {81, 1.5}, {79, 0.5}, {77, 1}, {76, 1}, {74, 4}, {77, 1.5}, {76, 0.5}, {74, 1}, {72, 1}, {73, 4},
    };
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = (bar / 4) % 2 == 0 ? prog[size_t(bar % 4)] : prog2[size_t(bar % 4)];
        const double t0 = bar * 4 * beat;
        for (size_t i = 0; i < c.tones.size(); ++i)
            Pad(s, t0, c.tones[i], 0.04, 4 * beat + 0.5, 0.6 - double(i) * 0.4);
        // Bass in dotted rhythm: 1, the and of 2, 4.
        Bass(s, t0, c.root, 0.22, 1.4 * beat);
        Bass(s, t0 + 1.5 * beat, c.root, 0.14, 1.2 * beat);
        Bass(s, t0 + 3 * beat, c.root + 12, 0.12, 0.9 * beat);
        for (size_t i = 0; i < c.arp.size(); ++i)
            Marimba(s, t0 + double(i) * beat / 2, c.arp[i], i % 2 ? 0.07 : 0.1, 0.5, (i % 2 ? 0.35 : -0.35));
        for (int k = 0; k < 4; ++k) Shaker(s, t0 + (k + 0.5) * beat, bar < 4 ? 0.03 : 0.05, 0.5, noise);
    }
    // Bell answers in bars 5..8 and 13..16.
    for (double start : {4 * 4 * beat, 12 * 4 * beat}) {
        double t = start;
        for (auto [note, beats] : answer) {
            Bell(s, t, note, 0.07, beats * beat + 1.0, -0.2, 2.0);
            t += beats * beat;
        }
    }
    Stereo out = FinishLoop(s, loop, 0.3);
    Normalize(out, -4);
    return out;
}

// ---- effects ----

Stereo Buffer(double seconds) { return Stereo(size_t(seconds * kRate)); }

// A drop meeting the liquid: a sine whose pitch springs up, with a glassy overtone.
Stereo Join() {
    Stereo s = Buffer(0.6);
    double phase = 0, phase2 = 0;
    for (size_t k = 0; k < size_t(0.22 * kRate); ++k) {
        const double t = double(k) / kRate;
        const double f = 380 + 520 * (1 - std::exp(-t / 0.03));
        phase += kTau * f / kRate;
        phase2 += kTau * 2.5 * f / kRate;
        const double v = (std::sin(phase) + 0.25 * std::sin(phase2) * std::exp(-t / 0.04)) * Env(t, 0.003, 0.06, 0.22);
        s.Add(k, 0.5 * v, 0);
    }
    AddReverb(s, 0.3);
    Normalize(s, -3);
    return s;
}

// The liquid pulled apart: two falling blips, the second a little lower, panned apart.
Stereo Split() {
    Stereo s = Buffer(0.8);
    for (int blip = 0; blip < 2; ++blip) {
        double phase = 0;
        const size_t i0 = size_t(blip * 0.09 * kRate);
        for (size_t k = 0; k < size_t(0.18 * kRate); ++k) {
            const double t = double(k) / kRate;
            const double f = (blip ? 620 : 760) * std::exp(-t / 0.09);
            phase += kTau * f / kRate;
            s.Add(i0 + k, 0.5 * std::sin(phase) * Env(t, 0.002, 0.05, 0.18), blip ? 0.6 : -0.6);
        }
    }
    AddReverb(s, 0.35);
    Normalize(s, -3);
    return s;
}

// A restart zone: a soft falling "whoop" with a low thud under it.
Stereo Restart() {
    Stereo s = Buffer(1.2);
    double phase = 0;
    for (size_t k = 0; k < size_t(0.6 * kRate); ++k) {
        const double t = double(k) / kRate;
        const double f = 150 + 500 * std::exp(-t / 0.15);
        phase += kTau * f / kRate;
        const double v = (std::sin(phase) + 0.3 * std::sin(2 * phase)) * Env(t, 0.01, 0.2, 0.6);
        s.Add(k, 0.45 * v, 0);
    }
    for (size_t k = 0; k < size_t(0.3 * kRate); ++k) {
        const double t = double(k) / kRate;
        s.Add(k, 0.4 * std::sin(kTau * 70 * t) * Env(t, 0.005, 0.08, 0.3), 0);
    }
    AddReverb(s, 0.3);
    Normalize(s, -3);
    return s;
}

// The retry button: a quick pair of notes going down, then back to the first.
Stereo Retry() {
    Stereo s = Buffer(0.9);
    Piano(s, 0.0, 79, 0.5, 0.25, -0.1);
    Piano(s, 0.08, 74, 0.5, 0.25, 0.1);
    Bell(s, 0.16, 79, 0.25, 0.5, 0, 2.0);
    AddReverb(s, 0.3);
    Normalize(s, -4);
    return s;
}

// Level clear: a bright rising arpeggio into a held major chord with bells.
Stereo Clear() {
    Stereo s = Buffer(2.8);
    const std::vector<int> rise = {72, 76, 79, 84, 88};
    for (size_t i = 0; i < rise.size(); ++i) {
        Bell(s, double(i) * 0.075, rise[i], 0.3, 1.4, -0.6 + 0.3 * double(i));
        Marimba(s, double(i) * 0.075, rise[i] - 12, 0.25, 0.4, 0);
    }
    for (int n : {60, 64, 67, 72, 76}) Piano(s, 0.4, n, 0.2, 1.8, (n % 2) ? 0.3 : -0.3);
    Bell(s, 0.4, 91, 0.18, 2.0, 0.4, 2.0);
    Bass(s, 0.4, 48, 0.35, 1.6);
    AddReverb(s, 0.4, 0.05, 0.8);
    Normalize(s, -1);
    return s;
}

// Level start: two gentle rising chimes.
Stereo Start() {
    Stereo s = Buffer(1.4);
    Bell(s, 0.0, 74, 0.35, 0.9, -0.3, 2.0);
    Bell(s, 0.14, 81, 0.35, 1.0, 0.3, 2.0);
    AddReverb(s, 0.35);
    Normalize(s, -4);
    return s;
}

// A UI click: a very short filtered tick.
Stereo Click() {
    Stereo s = Buffer(0.12);
    Noise noise;
    double lp = 0;
    for (size_t k = 0; k < size_t(0.03 * kRate); ++k) {
        const double t = double(k) / kRate;
        lp += 0.3 * (noise.Next() - lp);
        s.Add(k, (0.5 * lp + 0.6 * std::sin(kTau * 2200 * t)) * Env(t, 0.0005, 0.006, 0.03), 0);
    }
    Normalize(s, -6);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR   (the game's clips: assets/Sounds)\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        const char* name;
        std::function<Stereo()> make;
        double quality;  // Vorbis quality 0..1
    };
    const std::vector<Item> items = {
        {"MusicEarly", MusicEarly, 0.3}, {"MusicLater", MusicLater, 0.3}, {"BlobJoin", Join, 0.4},
        {"MercurySplit", Split, 0.4},    {"RestartZone", Restart, 0.4},  {"RetryButton", Retry, 0.4},
        {"LevelClear", Clear, 0.4},      {"LevelStart", Start, 0.4},     {"UIClick", Click, 0.4},
    };
    for (auto& item : items)
        if (!WriteOgg(dir, item.name, item.make(), item.quality)) return 1;
    return 0;
}
