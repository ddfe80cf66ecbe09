// The particle format is described in LAYOUT_FORMAT.md next to this file (section "Particles").
#include "engine/ParticleEmitter.h"

#include "engine/Random.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace engine {

namespace {

using Json = nlohmann::json;

// Uniform in [-1, 1].
float randomSigned() { return static_cast<float>(Random::nextForEffects32() / 4294967295.0 * 2.0 - 1.0); }

// Result lies between base - variance and base + variance, so 90 with variance 15 gives 75 to 105.
// Nothing is clamped here; spawn() clamps where a negative or too large value would matter.
float vary(float base, float variance) { return base + variance * randomSigned(); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Checks one field and converts it. It holds references to the file name and key, so it must not
// outlive the loop pass in parse() that makes it. A value that fails its check leaves `out` as it
// was.
struct FieldReader {
    std::string* error;
    const std::string& fileName;
    const std::string& field;

    // Returning false lets a check report and refuse in one statement; the message is dropped when
    // the caller passed no error string.
    bool fail(const std::string& what) const {
        if (error) *error = fileName + ": field \"" + field + "\" " + what;
        return false;
    }
    // The minimum is inclusive, so passing 0 still admits 0. The default lets negative numbers
    // through, which duration and endSize need because a negative value has its own meaning there.
    bool number(const Json& value, float& out, float minimum = -1e9f) const {
        if (!value.is_number()) return fail("must be a number");
        const double v = value.get<double>();
        if (!std::isfinite(v) || v < minimum) return fail("is out of range");
        out = static_cast<float>(v);
        return true;
    }
    // The sign is checked before the conversion to unsigned, since -1 would otherwise wrap to a
    // huge count. A number written with a fraction part, even 3.0, is not an integer to the JSON
    // library and is refused.
    bool count(const Json& value, unsigned& out, unsigned maximum) const {
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > maximum) {
            return fail("must be a whole number from 0 to " + std::to_string(maximum));
        }
        out = value.get<unsigned>();
        return true;
    }
    bool vec2(const Json& value, Vec2& out) const {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            return fail("must be [x, y]");
        }
        out = Vec2(value[0].get<float>(), value[1].get<float>());
        return true;
    }
    // File channels run 0 to 255 and are stored as 0 to 1, so 51 becomes 0.2. The variance fields
    // use the same scale: 51 there means up to 0.2 either way.
    bool color(const Json& value, ParticleColor& out) const {
        if (!value.is_array() || value.size() != 4) return fail("must be [r, g, b, a] with values 0 to 255");
        float channels[4];
        for (int i = 0; i < 4; ++i) {
            if (!value[i].is_number() || value[i].get<double>() < 0 || value[i].get<double>() > 255) {
                return fail("must be [r, g, b, a] with values 0 to 255");
            }
            channels[i] = value[i].get<float>() / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    bool text(const Json& value, std::string& out) const {
        if (!value.is_string()) return fail("must be a text");
        out = value.get<std::string>();
        return true;
    }
};

using FieldParser = std::function<bool(const FieldReader&, const Json&, ParticleConfig&)>;

// Built once, on the first call, and shared by later ones. The keys are the exact field names a
// file may use, and parse() refuses a name not listed here, so a new config field needs an entry
// in this table. The last argument of number() and count() is the field's limit.
const std::map<std::string, FieldParser>& fieldParsers() {
    static const std::map<std::string, FieldParser> parsers = {
        {"version",
         [](const FieldReader& r, const Json& v, ParticleConfig&) { return v == 1 ? true : r.fail("must be 1"); }},
        {"texture", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.text(v, c.texture); }},
        {"maxParticles",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.count(v, c.maxParticles, 10000); }},
        {"duration", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.duration); }},
        {"rate", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.rate, 0); }},
        {"burst", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.count(v, c.burst, 10000); }},
        {"life", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.life, 0); }},
        {"lifeVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.lifeVariance, 0); }},
        {"speed", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.speed); }},
        {"speedVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.speedVariance, 0); }},
        {"angle", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.angle); }},
        {"angleVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.angleVariance, 0); }},
        {"gravity", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.vec2(v, c.gravity); }},
        {"positionVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.vec2(v, c.positionVariance); }},
        {"startColor", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.color(v, c.startColor); }},
        {"startColorVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.color(v, c.startColorVariance); }},
        {"endColor", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.color(v, c.endColor); }},
        {"endColorVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.color(v, c.endColorVariance); }},
        {"startSize",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.startSize, 0); }},
        {"startSizeVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.startSizeVariance, 0); }},
        {"endSize", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.endSize); }},
        {"endSizeVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.endSizeVariance, 0); }},
        {"startSpin", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.startSpin); }},
        {"startSpinVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.startSpinVariance, 0); }},
        {"endSpin", [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.endSpin); }},
        {"endSpinVariance",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) { return r.number(v, c.endSpinVariance, 0); }},
        {"positionType",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) {
             // A value that is not a text compares unequal to both words and ends in the same
             // error, so no separate type check is needed.
             if (v == "free") c.positionType = ParticleConfig::kPositionType::kFree;
             else if (v == "relative") c.positionType = ParticleConfig::kPositionType::kRelative;
             else return r.fail("must be \"free\" or \"relative\"");
             return true;
         }},
        {"blend",
         [](const FieldReader& r, const Json& v, ParticleConfig& c) {
             if (v == "normal") c.blend = ParticleConfig::kBlend::kNormal;
             else if (v == "additive") c.blend = ParticleConfig::kBlend::kAdditive;
             else return r.fail("must be \"normal\" or \"additive\"");
             return true;
         }},
    };
    return parsers;
}

}  // namespace

// Turns the text into a config or refuses it as a whole. A field left out keeps the default from
// ParticleConfig, and `error` is written only on failure.
std::optional<ParticleConfig> ParticleConfig::parse(std::string_view json, const std::string& fileName,
                                                    std::string* error) {
    // The false argument makes malformed text come back as a discarded value instead of an
    // exception.
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        if (error) *error = fileName + ": not a JSON object";
        return std::nullopt;
    }
    ParticleConfig config;
    const auto& parsers = fieldParsers();
    // The library's default object keeps its keys sorted, so with two bad fields the
    // alphabetically first is reported, not the first in the file.
    for (const auto& [key, value] : document.items()) {
        auto parser = parsers.find(key);
        if (parser == parsers.end()) {
            if (error) *error = fileName + ": unknown field \"" + key + "\"";
            return std::nullopt;
        }
        // The first bad field ends the parse, and the partly filled config is dropped with it.
        if (!parser->second(FieldReader{error, fileName, key}, value, config)) return std::nullopt;
    }
    return config;
}

// Space for the full particle count is taken up front, so spawning during play does not
// reallocate. The reset() call leaves a new emitter already running.
ParticleEmitter::ParticleEmitter(ParticleConfig config) : m_config(std::move(config)) {
    m_particles.reserve(m_config.maxParticles);
    reset();
}

// Back to the state just after construction, with the burst armed again. It also turns emission
// on, undoing an earlier switch-off.
void ParticleEmitter::reset() {
    m_particles.clear();
    m_elapsed = 0.0f;
    m_emitDebt = 0.0f;
    m_active = true;
    m_emissionEnabled = true;
    m_burstPending = m_config.burst > 0;
}

// Ends emission only: living particles stay in the list and update() goes on ageing them until
// they die. Owed particles and a waiting burst are dropped; reset() starts over.
void ParticleEmitter::stop() {
    m_active = false;
    m_emitDebt = 0.0f;
    m_burstPending = false;
}

// Living particles are moved before new ones are spawned, so a newborn is first shown with its
// untouched start values.
void ParticleEmitter::update(float dt, const Vec2& worldOrigin) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0)) return;

    // Age and move what lives; the dead are swapped out, which keeps the update linear.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        // The last particle takes the dead one's place and `i` stays put, so the moved one still
        // gets its own step in this pass. List order is therefore not stable.
        if (p.age >= p.timeToLive) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Velocity changes first and the new value moves the particle: from rest with gravity -100
        // and dt 0.1, velocity becomes -10 and the particle moves -1 in the same step.
        p.velocity += m_config.gravity * dt;
        p.position += p.velocity * dt;
        p.color.r = clamp01(p.color.r + p.colorDelta.r * dt);
        p.color.g = clamp01(p.color.g + p.colorDelta.g * dt);
        p.color.b = clamp01(p.color.b + p.colorDelta.b * dt);
        p.color.a = clamp01(p.color.a + p.colorDelta.a * dt);
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        ++i;
    }

    // This return comes after the ageing loop, so a stopped emitter still lets its particles live
    // out their time.
    if (!m_active) return;
    if (m_emissionEnabled) {
        // While emission is switched off the flag stays set, so the burst waits and comes with the
        // first update after emission is enabled.
        if (m_burstPending) {
            m_burstPending = false;
            for (unsigned n = 0; n < m_config.burst && m_particles.size() < m_config.maxParticles; ++n) {
                spawn(worldOrigin);
            }
        }
        // The fraction of a particle owed is carried over. At rate 25 and dt 0.05 each update adds
        // 1.25, so four updates spawn 1, 1, 1 and 2 particles instead of losing the quarters.
        m_emitDebt += m_config.rate * dt;
        while (m_emitDebt >= 1.0f) {
            m_emitDebt -= 1.0f;
            // The debt is paid even when the list is full; otherwise it would pile up and pour out
            // as soon as places came free.
            if (m_particles.size() < m_config.maxParticles) spawn(worldOrigin);
        }
    }
    m_elapsed += dt;
    // A negative duration never ends emission. Zero ends it after the first update, which has by
    // then released its burst and that step's share of the rate.
    if (m_config.duration >= 0 && m_elapsed >= m_config.duration) stop();
}

// Draws all random values once and turns the end values into rates per second, so update() only
// has to add. The particle limit is not checked here; callers do it before each call.
void ParticleEmitter::spawn(const Vec2& worldOrigin) {
    const ParticleConfig& c = m_config;
    Particle p;
    p.timeToLive = std::max(0.0f, vary(c.life, c.lifeVariance));
    // A life varied down to zero or below yields no particle, which also keeps the division by
    // timeToLive below valid. With life 0.2 and variance 0.5 this happens often, and the attempt
    // still counts against the burst or the debt.
    if (p.timeToLive <= 0.0f) return;
    // The position is relative to the node's origin. The world origin is stored separately so that
    // drawing can hold free particles in place when the node moves.
    p.position = Vec2(c.positionVariance.x * randomSigned(), c.positionVariance.y * randomSigned());
    p.spawnOrigin = worldOrigin;
    // Degrees, with 0 pointing along +x and 90 along +y.
    const float angle = vary(c.angle, c.angleVariance) * std::numbers::pi_v<float> / 180.0f;
    const float speed = vary(c.speed, c.speedVariance);
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);

    // Channels vary independently of each other, so a colour variance can shift the hue as well as
    // the brightness.
    auto pick = [](const ParticleColor& base, const ParticleColor& variance) {
        return ParticleColor{clamp01(vary(base.r, variance.r)), clamp01(vary(base.g, variance.g)),
                             clamp01(vary(base.b, variance.b)), clamp01(vary(base.a, variance.a))};
    };
    p.color = pick(c.startColor, c.startColorVariance);
    const ParticleColor end = pick(c.endColor, c.endColorVariance);
    // Scales a whole-life change to a change per second: size 10 to 30 over a life of 2 gives a
    // sizeDelta of 10.
    const float inv = 1.0f / p.timeToLive;
    p.colorDelta = {(end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                    (end.a - p.color.a) * inv};

    p.size = std::max(0.0f, vary(c.startSize, c.startSizeVariance));
    // A negative endSize means the particle keeps the size it was born with, so the delta is 0 and
    // endSizeVariance has no effect.
    const float endSize = c.endSize < 0 ? p.size : std::max(0.0f, vary(c.endSize, c.endSizeVariance));
    p.sizeDelta = (endSize - p.size) * inv;
    // Spin is not wrapped at 360, so going from 0 to 720 over 2 seconds makes two full turns.
    p.rotation = vary(c.startSpin, c.startSpinVariance);
    p.rotationDelta = (vary(c.endSpin, c.endSpinVariance) - p.rotation) * inv;
    m_particles.push_back(p);
}

}  // namespace engine
