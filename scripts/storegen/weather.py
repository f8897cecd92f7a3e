"""The store's weather: the platform weather system (the dynamic mode, shipped), the
game's presets, one per weather type (the custom mode), the rain and dust effects
and the weather sounds."""

import os

from .tree import SELF, Node, ref, named
from .common import obj, comp, tref

MODE_DYNAMIC, MODE_CUSTOM = 0, 1
LINEAR, EXP, EXP2 = 1, 2, 3
WEATHER_GROUP = {"mixer": "WeatherMixer", "group": "Master/Weather"}
# Rain falls over the street in front of the store (not through its roof): the
# weather object stands above the road and the effects hang at its origin.
WEATHER_POS = (0, 9, -12)


def rain_template():
    # Turned -90 degrees about x when placed: the box's local y runs along the street
    # depth (world z) and its local z is the height.
    return obj("Rain", comps=[comp(
        "ParticleSystem", playOnAwake=True, looping=True, duration=5, startLifetime=1.25, startSpeed=0,
        startSize=0.045, endSize=0.045, startColor=[0.85, 0.9, 1, 0.8], endColor=[0.85, 0.9, 1, 0.6],
        gravityModifier=1.1, maxParticles=6000, shape="Box", shapeBox=[40, 22, 1], simulationSpace="World",
        lengthScale=0.05, emission={"enabled": True, "rateOverTime": 0, "bursts": []})])


def dust_template():
    return obj("Dust", comps=[comp(
        "ParticleSystem", playOnAwake=True, looping=True, duration=5, startLifetime=4, startSpeed=3,
        startSize=0.5, endSize=1.4, startColor=[0.72, 0.6, 0.42, 0.35], endColor=[0.72, 0.6, 0.42, 0],
        gravityModifier=0.02, maxParticles=1500, shape="Box", shapeBox=[60, 22, 8], simulationSpace="World",
        emission={"enabled": True, "rateOverTime": 0, "bursts": []})])


def sky(zenith, horizon, ground, sun, clouds, cloud_color=(1, 1, 1), stars=0, sun_size=0.04, sharp=2.5):
    return {"name": "Preset", "zenithColor": list(zenith) + [1], "horizonColor": list(horizon) + [1],
            "groundColor": list(ground) + [1], "sunColor": list(sun) + [1], "sunSize": sun_size,
            "horizonSharpness": sharp, "clouds": clouds, "cloudColor": list(cloud_color) + [1], "stars": stars}


def preset(sky_, euler, sun, intensity, amb, fog, particles=(), sound=None):
    sky_c, eq_c, gr_c = amb
    mode, color, density, start, end = fog
    p = {"skybox": sky_, "lightPos": [0, 20, 0], "lighteulars": list(euler), "sunColor": list(sun) + [1],
         "lightIntensity": intensity, "skyColor": list(sky_c) + [1], "equatorColor": list(eq_c) + [1],
         "groundColor": list(gr_c) + [1], "fogMode": mode, "fogColor": list(color) + [1], "density": density,
         "startDistance": start, "endDistance": end,
         "wetherParticles": [{"particleSystem": tref(t), "rateOverTimeEmittion": rate} for t, rate in particles]}
    if sound:
        p["weatherSound"] = {"name": sound}
    return p


DAY_AMB = ((0.62, 0.68, 0.8), (0.55, 0.55, 0.55), (0.35, 0.32, 0.3))

# In CustomWeatherType order: entry i is the weather whose value is i.
PRESETS = [
    ("SunRise", preset(sky((0.25, 0.35, 0.62), (0.98, 0.7, 0.5), (0.3, 0.28, 0.27), (1, 0.7, 0.45), 0.3,
                           (1, 0.82, 0.7)),
                       (14, -80, 0), (1, 0.72, 0.5), 0.75,
                       ((0.5, 0.52, 0.62), (0.62, 0.5, 0.45), (0.28, 0.25, 0.24)),
                       (LINEAR, (0.9, 0.75, 0.65), 0.01, 30, 150), sound="WeatherAmbience")),
    ("Day", preset(sky((0.18, 0.42, 0.85), (0.72, 0.84, 0.95), (0.45, 0.43, 0.4), (1, 0.94, 0.78), 0.35),
                   (55, -30, 0), (1, 0.96, 0.88), 1.0, DAY_AMB,
                   (LINEAR, (0.74, 0.8, 0.88), 0.01, 40, 160), sound="WeatherAmbience")),
    ("Night", preset(sky((0.01, 0.015, 0.05), (0.03, 0.05, 0.11), (0.02, 0.02, 0.03), (0.55, 0.6, 0.75), 0.1,
                         (0.12, 0.13, 0.16), stars=1, sun_size=0.028),
                     (40, 150, 0), (0.55, 0.62, 0.85), 0.2,
                     ((0.06, 0.07, 0.12), (0.05, 0.05, 0.07), (0.03, 0.03, 0.04)),
                     (LINEAR, (0.03, 0.05, 0.1), 0.01, 30, 140), sound="WeatherNight")),
    ("Thunder", preset(sky((0.2, 0.21, 0.24), (0.33, 0.34, 0.37), (0.2, 0.2, 0.2), (0.3, 0.3, 0.32), 1.0,
                           (0.3, 0.31, 0.34)),
                       (60, -30, 0), (0.75, 0.78, 0.85), 0.3,
                       ((0.36, 0.38, 0.42), (0.32, 0.32, 0.34), (0.2, 0.2, 0.2)),
                       (LINEAR, (0.3, 0.31, 0.34), 0.02, 10, 80), particles=(("Rain", 4500),),
                       sound="WeatherThunder")),
    ("Rain", preset(sky((0.32, 0.35, 0.4), (0.52, 0.55, 0.6), (0.3, 0.3, 0.3), (0.5, 0.5, 0.5), 0.95,
                        (0.5, 0.52, 0.56)),
                    (60, -30, 0), (0.82, 0.85, 0.9), 0.42,
                    ((0.45, 0.48, 0.54), (0.42, 0.43, 0.45), (0.25, 0.25, 0.25)),
                    (LINEAR, (0.5, 0.53, 0.57), 0.015, 15, 110), particles=(("Rain", 4000),),
                    sound="WeatherRain")),
    ("SunSet", preset(sky((0.16, 0.22, 0.45), (0.98, 0.55, 0.32), (0.25, 0.2, 0.2), (1, 0.5, 0.25), 0.35,
                          (1, 0.7, 0.55)),
                      (8, 100, 0), (1, 0.55, 0.3), 0.8,
                      ((0.42, 0.4, 0.55), (0.68, 0.46, 0.38), (0.25, 0.2, 0.2)),
                      (LINEAR, (0.9, 0.55, 0.4), 0.01, 30, 150), sound="WeatherAmbience")),
    ("DusStorm", preset(sky((0.62, 0.5, 0.35), (0.78, 0.64, 0.45), (0.45, 0.38, 0.3), (0.95, 0.8, 0.55), 0.6,
                            (0.8, 0.68, 0.5)),
                        (50, -30, 0), (0.95, 0.82, 0.6), 0.55,
                        ((0.6, 0.52, 0.4), (0.58, 0.5, 0.4), (0.35, 0.3, 0.24)),
                        (EXP2, (0.75, 0.62, 0.45), 0.035, 0, 100), particles=(("Dust", 400),), sound="WeatherWind")),
    ("Cloudy", preset(sky((0.4, 0.47, 0.58), (0.66, 0.7, 0.76), (0.4, 0.4, 0.38), (0.9, 0.88, 0.8), 0.8,
                          (0.78, 0.8, 0.84)),
                      (55, -30, 0), (0.92, 0.92, 0.9), 0.62,
                      ((0.55, 0.58, 0.64), (0.5, 0.5, 0.5), (0.3, 0.29, 0.28)),
                      (LINEAR, (0.65, 0.68, 0.72), 0.01, 35, 140), sound="WeatherWind")),
]


def sound(name, clip):
    return obj(name, comps=[comp("AudioSource", clip={"name": clip}, outputAudioMixerGroup=WEATHER_GROUP,
                                 loop=True, volume=0)])


def weather_object(mode=MODE_DYNAMIC):
    rain = Node(template="Rain", name="Rain", rotation=[-90, 0, 0])
    sounds = [sound("RainSound", "WeatherRain"), sound("StormSound", "WeatherThunder"),
              sound("Ambience", "WeatherAmbience"), sound("NightSound", "WeatherNight")]
    rain_sound, storm_sound, ambience, night = (ref(x) for x in sounds)
    init = comp("ZarvelWeatherInitilizer", weatherType=mode, staringDayHour=9, dayLenght=24, nightLenght=6,
                customWeatherType=1, weatherSystem=SELF, customWeatherSystem=SELF)
    clock = comp("WeatherClock", startingHour=9, dayLengthMinutes=24, nightLengthMinutes=6, sun=named("Sun"),
                 rain=ref(rain), rainRate=4000, rainSound=rain_sound, stormSound=storm_sound,
                 ambienceSound=ambience, nightSound=night, weather="Sunny",
                 minWeatherMinutes=2.5, maxWeatherMinutes=5, blendSeconds=12)
    presets = comp("ZarvelWeatherSystem", enabled=False, customDirectionalLight=named("Sun"),
                   weathers=[{"type": i, "lightingPreset": p} for i, (_, p) in enumerate(PRESETS)],
                   activeWeatherType=1, loadedParticles=[{"w_particles": []} for _ in PRESETS])
    return obj("Weather", pos=WEATHER_POS, comps=[init, clock, presets], children=[rain] + sounds)


def store_objects():
    return [weather_object()]


def write(out, content):
    out(os.path.join(content, "templates", "Rain.json"), rain_template())
    out(os.path.join(content, "templates", "Dust.json"), dust_template())
