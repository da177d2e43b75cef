// The UICheck scene rendered headless: a real frame with text (Latin and
// Japanese), images, a slider and a button, read back pixel by pixel; then the
// slider dragged and the button pressed by a scripted input, and the same script
// replayed twice giving the same run. The frames are saved as PNG next to the
// test binary (ui-check.png, ui-check-dragged.png) for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSubsystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// The helpers share `pixels`, which starts empty and is filled by Frames, so Frames (or Play,
// which calls it) must run before Pixel, WhiteIn or any colour check.
struct UICheckTest : ::testing::Test {
    Application app;
    RenderSubsystem* render = nullptr;
    std::vector<Color32> pixels;
    static constexpr int kW = 540, kH = 960;

    // A failed ASSERT here makes gtest skip the test body, yet TearDown still runs, so TearDown
    // must cope with a set-up that stopped halfway.
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.width = kW;
        s.height = kH;
        s.subsystems = {"InputSubsystem", "RenderSubsystem", "UISubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-uicheck-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        render = RenderSubsystem::Current();
        ASSERT_NE(render, nullptr);
        ASSERT_TRUE(app.LoadScene("UICheck", error)) << error;
    }
    // The script is installed through a static call and is not held by the fixture, so it is
    // stopped here, before the application it feeds goes down.
    void TearDown() override {
        ScriptedInput::Stop();
        app.Shutdown();
    }
    // Only the last of the n frames is read back; what the earlier ones drew is not kept.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.RunFrame();
        pixels = render->ReadScreenPixels();
    }
    // Script frame numbers count from the current frame count, not from the start of the
    // application, so a script can be played after other frames have run. A failed ASSERT leaves
    // only this helper: the caller goes on, with `pixels` as they were.
    void Play(const std::string& script, int frames) {
        auto s = std::make_shared<ScriptedInput>();
        std::string error;
        ASSERT_TRUE(s->LoadText(script, "uicheck-input", error)) << error;
        ScriptedInput::Play(s, Time::frameCount());
        Frames(frames);
    }
    // Rows run from the bottom of the screen up, kW pixels each: (4, 4) is index 4 * 540 + 4 =
    // 2164. Coordinates are truncated, then clamped, so a point off the screen reads the nearest
    // edge pixel instead of running past the vector.
    Color32 Pixel(Vector2 p) const {
        int x = std::clamp(int(p.x), 0, kW - 1), y = std::clamp(int(p.y), 0, kH - 1);
        return pixels[size_t(y) * kW + size_t(x)];
    }
    // Null means either that no object has the name or that it lacks the component.
    template <class T>
    T* Find(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Pixels inside a screen rectangle that are nearly white.
    int WhiteIn(Rect r) const {
        int n = 0;
        for (int y = int(r.y); y < int(r.yMax()); ++y)
            for (int x = int(r.x); x < int(r.xMax()); ++x) {
                Color32 c = Pixel({float(x), float(y)});
                // All three channels must pass, so a strongly coloured surface does not count: the
                // button's face, about (224, 77, 92), fails on green and blue, and only its label
                // adds to the sum.
                n += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return n;
    }
    // World corners serve directly as screen pixels here. Two opposite corners are enough only
    // while the element is not rotated; a turned one would need the extremes of all four.
    static Rect ScreenRect(RectTransform* rt) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        return Rect::MinMax(Vector2(c[0]), Vector2(c[2]));
    }
    void Save(const std::string& name) {
        std::string error;
        const std::string file = std::string(MERCURY_BINARY_DIR) + "/" + name;
        // EXPECT rather than ASSERT: a picture that cannot be written fails the test but does not
        // keep the remaining checks from running.
        EXPECT_TRUE(render->SaveScreenshot(file, error)) << error;
    }
};

// The expected colour is first brought to 8 bits, then each channel may differ by the tolerance,
// inclusive: 0.35 becomes 89, so 83 to 95 pass. Alpha is not compared. The subtractions are done
// in int, so they cannot wrap.
bool Near(Color32 a, Color c, int tolerance = 6) {
    Color32 b(c);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Writes a point as the two space-separated numbers that the pointer commands of a script take.
std::string Pt(Vector2 p) {
    std::ostringstream o;
    o << p.x << " " << p.y;
    return o.str();
}

TEST_F(UICheckTest, AFrameShowsTheWidgets) {
    Frames(2);
    Save("ui-check.png");
    Slider* tilt = Find<Slider>("Tilt");
    Button* retry = Find<Button>("Retry");
    ASSERT_TRUE(tilt && retry);
    // The checks below rest on this value: at 0.5 the handle belongs at half of the 540 pixel
    // width, x = 270.
    EXPECT_FLOAT_EQ(tilt->value(), 0.5f);

    EXPECT_TRUE(Near(Pixel({4, 4}), Color(0.07f, 0.08f, 0.12f))) << "the camera's background";
    // The handle (white) stands at the middle of the slide area, the fill (green) left of it.
    const Vector2 handle(tilt->handleRect()->transform()->position());
    EXPECT_NEAR(handle.x, 270, 0.5f);
    EXPECT_TRUE(Near(Pixel(handle), Color(0.96f, 0.96f, 0.98f)));
    EXPECT_TRUE(Near(Pixel(handle - Vector2(60, 0)), Color(0.35f, 0.8f, 0.45f)));
    EXPECT_TRUE(Near(Pixel(handle + Vector2(60, 0)), Color(0.16f, 0.18f, 0.24f))) << "the empty track";
    // The button's face, away from its label.
    const Rect button = ScreenRect(retry->GetComponent<RectTransform>());
    EXPECT_TRUE(Near(Pixel({button.x + 6, button.y + 6}), Color(0.88f, 0.3f, 0.36f)));
    // Text: white glyph pixels in the title, the Japanese subtitle line and the button label.
    EXPECT_GT(WhiteIn(ScreenRect(Find<RectTransform>("Title"))), 300);
    EXPECT_GT(WhiteIn(ScreenRect(Find<RectTransform>("Label"))), 150);
    Rect subtitle = ScreenRect(Find<RectTransform>("Subtitle"));
    // Y grows upwards, so the first line is at the top of the rectangle: with y 500 and height
    // 100, the strip kept is 560 to 600. The right side is built in full before it is assigned, so
    // yMax() still sees the old rectangle.
    subtitle = {subtitle.x, subtitle.yMax() - 40, subtitle.width, 40};  // the first (Japanese) line
    int light = 0;
    // Only blue is tested, and against a lower limit than in WhiteIn, so tinted or dimmer text
    // counts too. The camera background's blue, 0.12 or about 31, stays well below it.
    for (int y = int(subtitle.y); y < int(subtitle.yMax()); ++y)
        for (int x = int(subtitle.x); x < int(subtitle.xMax()); ++x) light += Pixel({float(x), float(y)}).b > 150;
    EXPECT_GT(light, 300) << "the Japanese glyphs are drawn";
    // The panel's image under its canvas group (opacity 0.95) and the rotated badge.
    const Vector2 panel(Find<RectTransform>("Panel")->transform()->position());
    // Ordinary blending: 95 % of the image over 5 % of the background. Red is 0.18 * 0.95 + 0.07 *
    // 0.05 = 0.1745, about 44 of 255.
    EXPECT_TRUE(Near(Pixel(panel + Vector2(-150, -40)), Color(0.18f, 0.36f, 0.66f) * 0.95f + Color(0.07f, 0.08f, 0.12f) * 0.05f, 8));
    const Vector2 badge(Find<RectTransform>("Badge")->transform()->position());
    // The position is the pivot, which rotation does not move, so the probe holds at any angle.
    // The 5 % behind the badge is taken as the plain panel colour, not the panel already mixed
    // with the background; the difference is less than one 8-bit step.
    EXPECT_TRUE(Near(Pixel(badge), Color(0.98f, 0.62f, 0.2f) * 0.95f + Color(0.18f, 0.36f, 0.66f) * 0.05f, 8));
}

TEST_F(UICheckTest, TheScriptedSliderAndButtonDriveTheDrawnWidgets) {
    Frames(1);
    Slider* tilt = Find<Slider>("Tilt");
    Button* retry = Find<Button>("Retry");
    int clicks = 0;
    // The handler refers to a local variable while the button lives until TearDown, so no click
    // may arrive after the test body ends.
    retry->onClick.Subscribe([&] { ++clicks; });
    const Vector2 button(retry->transform()->position());
    // The slider step is due nine frames before the press, and the release comes at the same point
    // as the press, which makes one click. Running 14 frames leaves two after the release.
    Play("1 slider Tilt 0.85\n10 pointer down " + Pt(button) + "\n12 pointer up " + Pt(button) + "\n", 14);
    EXPECT_NEAR(tilt->value(), 0.85f, 1e-5f);
    EXPECT_EQ(clicks, 1);
    Save("ui-check-dragged.png");
    const Vector2 handle(tilt->handleRect()->transform()->position());
    EXPECT_GT(handle.x, 350);
    EXPECT_TRUE(Near(Pixel(handle), Color(0.96f, 0.96f, 0.98f)));
    EXPECT_TRUE(Near(Pixel({handle.x - 100, handle.y}), Color(0.35f, 0.8f, 0.45f))) << "the fill grew";
}

// The whole frame's slider values and the image hash for a script, frame by frame.
std::vector<std::string> RunUICheck(const std::string& script, int frames) {
    // Each call has its own application, started and shut down inside the call, so the two runs
    // follow one another and never overlap.
    Application app;
    AppSettings s;
    s.headless = true;
    // Half the fixture's screen on each axis. Pointer positions in the replay script are in these
    // pixels: x = 135 is the middle.
    s.width = 270;
    s.height = 480;
    s.subsystems = {"InputSubsystem", "RenderSubsystem", "UISubsystem"};
    s.dataDir = ::testing::TempDir() + "mercury-uicheck-test";
    std::string error;
    // gtest's ASSERT macros need a function returning void; this one returns a value, hence
    // EXPECT.
    EXPECT_TRUE(app.Initialize(s, error)) << error;
    EXPECT_TRUE(app.LoadScene("UICheck", error)) << error;
    auto play = std::make_shared<ScriptedInput>();
    EXPECT_TRUE(play->LoadText(script, "replay", error)) << error;
    ScriptedInput::Play(play, Time::frameCount());
    Slider* tilt = GameObject::Find("Tilt")->GetComponent<Slider>();
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        app.RunFrame();
        // Each colour byte is xored in and the result multiplied, wrapping modulo 2^64, so the
        // order of the bytes matters as well as their values. Both runs start from the same
        // constant, which makes their hashes comparable. Alpha is left out.
        uint64_t hash = 1469598103934665603ull;
        for (Color32 c : RenderSubsystem::Current()->ReadScreenPixels())
            for (uint8_t b : {c.r, c.g, c.b}) hash = (hash ^ b) * 1099511628211ull;
        // One entry per frame: when the runs differ, the first unequal entry names the frame, and
        // its two parts tell a changed slider value from a change in the picture alone.
        seen.push_back(ToString(tilt->value()) + " " + std::to_string(hash));
    }
    ScriptedInput::Stop();
    app.Shutdown();
    return seen;
}

TEST(UICheckReplayTest, AScriptReplayedTwiceGivesTheSameRun) {
    Log::SetStderrEnabled(false);
    const std::string script = "2 slider Tilt 0.2\n12 slider Tilt 0.9\n20 pointer down 135 70\n21 pointer up 135 70\n";
    auto first = RunUICheck(script, 24);
    auto second = RunUICheck(script, 24);
    EXPECT_EQ(first, second);
    // Two runs in which nothing happened would also be equal. Entry i belongs to frame i + 1, so
    // this compares the second frame with the last, after the slider was sent to 0.9.
    EXPECT_NE(first[1], first[23]) << "the run did change the picture";
}

}  // namespace

namespace {

// Scenes built in code on a small screen: sprites, raw images and world-space text.
struct DrawTest : ::testing::Test {
    Application app;
    static constexpr int kW = 200, kH = 200;
    std::vector<Color32> pixels;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.width = kW;
        s.height = kH;
        s.subsystems = {"RenderSubsystem", "UISubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-uidraw-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        auto* camGo = GameObject::Create("Camera");
        camGo->SetTag("MainCamera");
        auto* cam = camGo->AddComponent<Camera>();
        // Clearing to solid black gives untouched pixels a known value; the gap probe and the
        // counts of lit pixels depend on it.
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::black;
    }
    void TearDown() override { app.Shutdown(); }
    // No clamping here, unlike in UICheckTest: x and y must lie in 0..199, and Frame must have run
    // first.
    Color32 Pixel(int x, int y) const { return pixels[size_t(y) * kW + size_t(x)]; }
    void Frame() {
        app.RunFrame();
        pixels = RenderSubsystem::Current()->ReadScreenPixels();
    }
};

TEST_F(DrawTest, SpritesAndRawImagesDrawTheirTexels) {
    auto tex = std::make_shared<Texture2D>(2, 2, true, false);
    // With point filtering each texel becomes a flat 40 × 40 block of the 80 × 80 image, so a
    // probe reads one texel's colour and no blend of neighbours.
    tex->SetFilterMode(FilterMode::Point);
    // Bottom row first: red, green / blue, white.
    tex->SetPixels32({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                      Color32(255, 255, 255, 255)});
    auto* canvasGo = GameObject::Create("Canvas");
    // The reference equals the screen size, so one canvas unit is one pixel. An offset of -50 from
    // the centre at 100 puts the middle of an 80 wide image at 50, hence 10..90.
    canvasGo->AddComponent<Canvas>()->SetReferenceResolution({200, 200});
    auto* imgGo = GameObject::Create("Sprite");
    imgGo->transform()->SetParent(canvasGo->transform(), false);
    auto* img = imgGo->AddComponent<Image>();
    img->rectTransform()->SetSizeDelta({80, 80});
    img->rectTransform()->SetAnchoredPosition({-50, 0});  // pixels 10..90 × 60..140
    img->SetSprite(Sprite::Create(tex));
    auto* rawGo = GameObject::Create("Raw");
    rawGo->transform()->SetParent(canvasGo->transform(), false);
    auto* raw = rawGo->AddComponent<RawImage>();
    raw->rectTransform()->SetSizeDelta({80, 80});
    raw->rectTransform()->SetAnchoredPosition({50, 0});  // pixels 110..190 × 60..140
    raw->SetTexture(tex);
    raw->SetUVRect({0.5f, 0.5f, 0.5f, 0.5f});  // the white texel alone
    raw->SetColor(Color(1, 1, 0, 1));            // tinted yellow
    Frame();
    struct Probe {
        int x, y;
        Color32 c;
    };
    // The sprite's texels meet at (50, 100), so its four probes fall one in each quarter. (150,
    // 100) is the tinted raw image, white times yellow, and (100, 100) lies in the gap between 90
    // and 110, where the clear colour shows.
    const Probe probes[] = {
        {30, 80, {255, 0, 0, 255}},   {70, 80, {0, 255, 0, 255}},  {30, 120, {0, 0, 255, 255}},
        {70, 120, {255, 255, 255, 255}}, {150, 100, {255, 255, 0, 255}}, {100, 100, {0, 0, 0, 255}},
    };
    for (auto& p : probes) {
        Color32 got = Pixel(p.x, p.y);
        EXPECT_TRUE(std::abs(got.r - p.c.r) < 4 && std::abs(got.g - p.c.g) < 4 && std::abs(got.b - p.c.b) < 4)
            << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

// Image assets are sRGB textures: the GL decodes them to linear on sampling, and the
// UI, which writes display values, must encode them again. The shipped completed badge
// is the texel that came out as (7, 122, 27) when it did not.
TEST_F(DrawTest, SrgbImagesReachTheScreenAsAuthored) {
    std::string error;
    auto badge = Assets::TryLoad<Texture2D>("UI/LevelCompleted", error);
    ASSERT_TRUE(badge) << error;
    // A precondition: if the asset were not decoded to linear on sampling, the badge probe would
    // pass without testing the encoding.
    ASSERT_TRUE(badge->samplesLinearColor());
    auto tex = std::make_shared<Texture2D>(2, 1, false, false);  // sRGB, as image assets are
    tex->SetFilterMode(FilterMode::Point);
    tex->SetPixels32({Color32(46, 184, 92, 255), Color32(128, 64, 200, 255)});
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>()->SetReferenceResolution({200, 200});
    auto add = [&](const char* name, Vector2 at, Vector2 size) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent(canvasGo->transform(), false);
        auto* img = go->AddComponent<Image>();
        img->rectTransform()->SetSizeDelta(size);
        img->rectTransform()->SetAnchoredPosition(at);
        return img;
    };
    add("Pair", {-50, 50}, {80, 40})->SetSprite(Sprite::Create(tex));  // pixels 10..90 × 130..170
    add("Badge", {0, -50}, {96, 96})->SetSprite(Sprite::Create(badge));  // pixels 52..148 × 2..98
    Frame();
    // The badge's green fills its disc between the check mark and the white ring; the
    // texel a quarter of the way across and 70 % of the way up is such a point.
    const Color32 authored = badge->GetPixel(badge->width() / 4, badge->height() * 7 / 10);
    // A translucent texel would be mixed with the black behind it and could not be compared
    // directly.
    ASSERT_EQ(authored.a, 255);
    struct Probe {
        int x, y;
        Color32 c;
    };
    // The last probe is the screen position of `authored`: the badge covers 52..148 × 2..98, so a
    // quarter across is 52 + 24 = 76 and 70 % up is 2 + 67.2, about 69.
    const Probe probes[] = {{30, 150, {46, 184, 92, 255}}, {70, 150, {128, 64, 200, 255}}, {76, 69, authored}};
    for (auto& p : probes) {
        Color32 got = Pixel(p.x, p.y);
        EXPECT_TRUE(std::abs(got.r - p.c.r) <= 2 && std::abs(got.g - p.c.g) <= 2 && std::abs(got.b - p.c.b) <= 2)
            << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " expected "
            << int(p.c.r) << " " << int(p.c.g) << " " << int(p.c.b);
    }
}

TEST_F(DrawTest, WorldSpaceTextIsDrawnThroughTheCamera) {
    auto* canvasGo = GameObject::Create("Bubble");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::WorldSpace);
    canvasGo->transform()->SetPosition({0, 0, 5});
    canvas->rectTransform()->SetSizeDelta({4, 1.2f});
    auto* textGo = GameObject::Create("Text");
    textGo->transform()->SetParent(canvasGo->transform(), false);
    auto* text = textGo->AddComponent<Text>();
    // Anchors on opposite corners with a zero size delta make the text rectangle equal to the
    // canvas, 4 × 1.2 units, so centred text is centred on the canvas too.
    text->rectTransform()->SetAnchors({0, 0}, {1, 1});
    text->rectTransform()->SetSizeDelta({0, 0});
    text->SetText("3D あ");
    text->SetFontSize(1);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::white);
    Frame();
    int lit = 0, litLeft = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Pixel(x, y).r > 128) {
                ++lit;
                // Counts the columns 0 to 99; the rest of `lit` is the right half. Checking both
                // halves catches text that is drawn but shifted to one side.
                litLeft += x < kW / 2;
            }
    EXPECT_GT(lit, 200) << "glyphs in front of the camera";
    EXPECT_GT(litLeft, 50);
    EXPECT_GT(lit - litLeft, 50) << "centred: on both halves";
    // Behind the camera nothing is drawn.
    canvasGo->transform()->SetPosition({0, 0, -5});
    // Moving the canvas does not touch `pixels`; without another frame the loop below would count
    // the old picture.
    Frame();
    lit = 0;
    for (Color32 c : pixels) lit += c.r > 128;
    EXPECT_EQ(lit, 0);
}

}  // namespace
