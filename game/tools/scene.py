"""The game scene (assets/Scenes/Game.json): Main with the level manager, its level
root, the level UI on a portrait canvas (progress bar along the top, the level's
number and the retry button under it, the tilt slider along the bottom, the result
badges in the middle), the service locator, the light and the quality with the
ray-marching pipeline."""


def rect(anchor_min, anchor_max, pivot, size, pos):
    return {"type": "RectTransform", "fields": {"anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
                                                "sizeDelta": size, "anchoredPosition": pos}}


def stretch(inset=(0, 0)):
    return rect([0, 0], [1, 1], [0.5, 0.5], list(inset), [0, 0])


def image(color, raycast=True, cid=None):
    c = {"type": "Image", "fields": {"color": color, "raycastTarget": raycast}}
    if cid:
        c["id"] = cid
    return c


def text(s, size, color, align, cid=None):
    c = {"type": "Text", "fields": {"text": s, "fontSize": size, "color": color, "alignment": align,
                                    "raycastTarget": False}}
    if cid:
        c["id"] = cid
    return c


def node(name, components, children=None, oid=None, active=True):
    o = {"name": name, "components": components}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def slider(name, oid, slider_id, rect_c, fill_color, interactable, handle=True, ids=None):
    """A slider made like the UI layer's own: background, fill area with fill,
    handle slide area with handle."""
    fill_id, handle_id, handle_img = ids
    children = [
        node("Background", [stretch(), image([0.13, 0.15, 0.21, 0.92])]),
        node("Fill Area", [rect([0, 0.3], [1, 0.7], [0.5, 0.5], [-40 if handle else -12, 0], [0, 0])], [
            node("Fill", [rect([0, 0], [0, 1], [0.5, 0.5], [0, 0], [0, 0]), image(fill_color, False)], oid=fill_id)]),
    ]
    fields = {"interactable": interactable, "fillRect": {"ref": fill_id}, "minValue": 0, "maxValue": 1,
              "value": 0.5 if handle else 0.0}
    if handle:
        children.append(node("Center Mark", [rect([0.5, 0.1], [0.5, 0.9], [0.5, 0.5], [6, 0], [0, 0]),
                                             image([0.9, 0.92, 1.0, 0.35], False)]))
        children.append(node("Handle Slide Area", [stretch((-110, 0))], [
            node("Handle", [rect([0, 0], [0, 1], [0.5, 0.5], [110, 40], [0, 0]),
                            image([0.95, 0.96, 0.99, 1], True, handle_img)], oid=handle_id)]))
        fields["handleRect"] = {"ref": handle_id}
        fields["targetGraphic"] = {"ref": handle_img}
    return node(name, [rect_c, {"type": "Slider", "id": slider_id, "fields": fields}], children, oid=oid)


def result_badge(name, oid, image_id, anim_id, texture):
    return node(name, [
        rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [420, 420], [0, 120]),
        {"type": "RawImage", "id": image_id, "enabled": False, "fields": {"texture": texture, "raycastTarget": False}},
        {"type": "LevelResultUIAnimation", "id": anim_id, "fields": {
            "levelCompleteImg": {"ref": image_id}, "baseScale": 1, "targetScale": 1.5, "scaleInEdgeIn": 0,
            "scaleInEdgeOut": 0.2, "scaleOutEdgeIn": 0.3, "scaleOutEdgeOut": 0.5}},
    ], oid=oid)


def write_scene(write_json):
    canvas_children = [
        slider("Progress", 30, 31, rect([0.5, 1], [0.5, 1], [0.5, 0.5], [900, 34], [0, -90]),
               [0.30, 0.86, 0.96, 1], False, handle=False, ids=(32, None, None)),
        node("Level Number", [rect([0, 1], [0, 1], [0, 1], [560, 90], [70, -140]),
                              text("Level 1", 60, [0.95, 0.96, 1.0, 1], "UpperLeft", cid=41)], oid=40),
        node("Retry", [rect([1, 1], [1, 1], [1, 1], [230, 100], [-60, -136]), image([0.86, 0.30, 0.36, 1], True, 51),
                       {"type": "Button", "id": 52, "fields": {"targetGraphic": {"ref": 51}}}], [
            node("Label", [stretch(), text("Retry", 48, [1, 1, 1, 1], "MiddleCenter")])], oid=50),
        node("Mute", [rect([1, 1], [1, 1], [1, 1], [200, 100], [-310, -136]), image([0.30, 0.62, 0.86, 1], True, 1302),
                      {"type": "Button", "id": 1303, "fields": {"targetGraphic": {"ref": 1302}}}], [
            node("Label", [stretch(), text("Sound", 44, [1, 1, 1, 1], "MiddleCenter", cid=1304)])], oid=1301),
        node("Tilt Hint", [rect([0.5, 0], [0.5, 0], [0.5, 0.5], [900, 60], [0, 268]),
                           text("<   tilt   >", 40, [0.75, 0.80, 0.92, 0.8], "MiddleCenter")]),
        slider("StageControlsSlider", 60, 61, rect([0.5, 0], [0.5, 0], [0.5, 0.5], [940, 96], [0, 180]),
               [0.34, 0.46, 0.70, 0.55], True, handle=True, ids=(62, 63, 64)),
        result_badge("Completed", 70, 71, 72, "UI/LevelCompleted"),
        result_badge("Failed", 75, 76, 77, "UI/LevelFailed"),
        node("Pull Line", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [100, 100], [0, 0]),
                           {"type": "LineGraphic", "id": 81, "enabled": False, "fields": {
                               "from": {"ref": 82}, "to": {"ref": 83}, "thickness": 10, "color": [1, 0.9, 0.3, 1]}}], [
            node("From", [{"type": "RectTransform", "id": 82, "fields": {"sizeDelta": [10, 10]}}]),
            node("To", [{"type": "RectTransform", "id": 83, "fields": {"sizeDelta": [10, 10]}}])], oid=80),
    ]
    canvas = node("Canvas", [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "referenceResolution": [1080, 1920],
                                      "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster"},
        {"type": "UIManager", "id": 21, "fields": {
            "_completedLevelAnimation": {"ref": 72}, "_failedLevelAnimation": {"ref": 77},
            "_keepCompletedLevelDuration": 2.5, "_keepFailedLevelDuration": 2.0, "_retryButton": {"ref": 52},
            "_stageControlsSlider": {"ref": 61}, "_progressSlider": {"ref": 31}, "_pullLineRenderer": {"ref": 81},
            "_pullLineFrom": {"ref": 82}, "_pullLineTo": {"ref": 83}}},
    ], canvas_children, oid=20)

    scene = {"objects": [
        {"name": "Directional Light", "transform": {"rotation": [42, -28, 0]}, "components": [
            {"type": "Light", "fields": {"intensity": 1.1, "color": [1, 0.97, 0.92, 1], "shadows": "Soft",
                                         "shadowStrength": 0.7}}]},
        node("EventSystem", [{"type": "EventSystem"}]),
        node("LevelRoot", [], oid=10),
        node("LevelManager", [{"type": "LevelManager", "id": 12, "fields": {
            "_levelRoot": {"ref": 10}, "_levelList": "Settings/LevelList"}}], oid=11),
        node("ServiceLocator", [{"type": "ServiceLocator", "id": 14}], oid=13),
        canvas,
        node("Game", [
            {"type": "RenderQualitySelector", "fields": {"_quality": "Settings/PipelineQuality"}},
            {"type": "Main", "id": 91, "fields": {
                "_levelManager": {"ref": 12}, "_uiManager": {"ref": 21}, "_serviceLocator": {"ref": 14}}},
            {"type": "GameSession", "fields": {"_main": {"ref": 91}}},
            {"type": "TiltSliderDriver", "id": 92, "fields": {"_uiManager": {"ref": 21}}},
            {"type": "GameControls", "fields": {"_uiManager": {"ref": 21}, "_driver": {"ref": 92}}},
            {"type": "Autoplay", "fields": {"_main": {"ref": 91}, "_driver": {"ref": 92}}},
            {"type": "LevelNumberLabel", "fields": {"_levelManager": {"ref": 12}, "_text": {"ref": 41}}},
            {"type": "ContactSheet", "fields": {"_main": {"ref": 91}}},
        ], oid=90),
        # Music and effects: the sound manager, the throttle of joins and splits, and the
        # binding that plays them on the game's events (ids 13xx).
        node("Sound", [
            {"type": "SoundManager", "id": 1311, "fields": {
                "seChannelCount": 12, "assetRootPath": "Sounds", "clipCacheSize": 16}},
            {"type": "SoundWrapper", "id": 1312, "fields": {"_soundDataList": [
                {"SoundNameKey": 1, "RandomMinInterval": 0.12, "RandomMaxInterval": 0.25},
                {"SoundNameKey": 2, "RandomMinInterval": 0.15, "RandomMaxInterval": 0.3}]}},
            {"type": "GameSound", "fields": {
                "_soundManager": {"ref": 1311}, "_soundWrapper": {"ref": 1312}, "_muteButton": {"ref": 1303},
                "_muteLabel": {"ref": 1304}, "_muteImage": {"ref": 1302}}},
        ], oid=1310),
    ]}
    write_json("Scenes/Game.json", scene)
