"""The street's traffic: cars driving a loop on the road in front of the store, and
the body a car leaves when it takes a customer who steps in front of it.

The road runs along x at z -13.4..-5.4. Cars keep to the right: the lane on the
store's side (NEAR_LANE) goes +x, the far one -x. The loop turns round far out of
sight at both ends (the road is lengthened to reach there). Customers coming
from the far pavement cross the road on the zebra on their way in; the cars give
way there, and only someone stepping out closer than a car can stop may meet one.

    vehicles() -> [scene object]   under Street/Traffic (hooked into scene.street())
    templates() -> {name: template} the ragdoll body ("CustomerRagdoll")
"""

import math

from .common import obj, comp, mesh, box_collider, tref
from . import people
from .tree import SELF, ref, named

TRAFFIC, GROUND = 12, 13
ROAD_Z = -9.4
ROAD_WIDTH = 8.0
CROSSING_X, CROSSING_W = -8.0, 3.0  # the zebra painted across the road (scene.street)
NEAR_LANE, FAR_LANE = -8.25, -10.55
END_X = 135.0  # where the loop turns, beyond the traffic layer's view distance from the store
SPEED = 8.5  # m/s, about 30 km/h
# (model, metres along the loop at the start): a car passes the store about every 20 s in
# each lane, so about one in five customers crossing from the far pavement meets one.
CARS = [("CarWhite", 120.0), ("CarYellow", 300.0), ("CarBlue", 460.0)]
SCREAMS = ["DeathScream1", "DeathScream2", "DeathScream3"]
RAGDOLL = "CustomerRagdoll"


def route():
    """Corners of the loop, from the east turn: the far lane westwards, the west turn,
    the near lane eastwards back to the start."""
    radius = (NEAR_LANE - FAR_LANE) / 2
    mid = (NEAR_LANE + FAR_LANE) / 2
    pts = []
    steps = 8
    # The two half circles; the straights run between the end of one and the start of the other.
    for end, sign in ((END_X, 1), (-END_X, -1)):
        for k in range(steps + 1):
            a = math.pi * k / steps
            # From the lane just driven round to the other one, bulging out past the end.
            pts.append((end + sign * radius * math.sin(a), 0, mid + sign * radius * math.cos(a)))
    return [[round(x, 3), y, round(z, 3)] for x, y, z in pts]


def vehicle(index, model, start):
    # The root is a kinematic body whose only collider is a trigger a little larger
    # than the car: it hears every customer it meets (static colliders moved by the
    # agents) and pushes nothing. The solid car body under it pushes what falls
    # against it (ragdolls, thrown boxes).
    locator = obj("Locator", pos=(1.6, 0.6, 0))
    return obj("Car", layer=TRAFFIC, comps=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        box_collider((4.3, 1.5, 1.95), center=(0, 0.85, 0), isTrigger=True),
        comp("TrafficVehicle", route=route(), speed=SPEED, startDistance=start, ragdollPrefab=tref(RAGDOLL),
             locator=ref(locator), crossing=named("Crossing")),
        comp("KillNPC"),
    ], children=[
        obj("Body", layer=TRAFFIC, comps=[
            mesh(model, (1, 1, 1)),
            comp("Rigidbody", isKinematic=True, useGravity=False),
            box_collider((4.0, 1.4, 1.8), center=(0, 0.7, 0))]),
        locator,
    ])


def vehicles():
    road = [obj(name, pos=(sign * (60 + (END_X + 10 - 60) / 2), -0.08, ROAD_Z), layer=GROUND,
                scale=(END_X + 10 - 60, 0.1, 8.0), comps=[
                    comp("MeshRenderer", mesh="Box", color=[0.22, 0.22, 0.24, 1], texture="Noise",
                         textureScale=[30, 4]),
                    box_collider((1, 1, 1))])
            for name, sign in (("RoadEast", 1), ("RoadWest", -1))]
    cars = [vehicle(i, model, start) for i, (model, start) in enumerate(CARS)]
    return road + [obj("Traffic", children=cars)]


def ragdoll_template():
    # A limp person: the customer's joints with bodies, colliders and joint limits;
    # the car that leaves it dresses it like its victim.
    return people.person(RAGDOLL, 0, tag="Untagged", ragdoll=True, comps=[
        comp("AudioSource", outputAudioMixerGroup={"mixer": "MainMixer", "group": "Master/SFX"},
             spatialBlend=1.0, minDistance=3, maxDistance=60),
        comp("RagdollDeath", death_AD=SELF, deathScreams=[{"name": n} for n in SCREAMS]),
        comp("HumanRagdollSwitch", ragdollPrefab=SELF),
    ])


def templates():
    return {RAGDOLL: ragdoll_template()}
