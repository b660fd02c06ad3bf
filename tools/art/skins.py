"""Skin tables: the JSON configs and the art are both made from these rows."""
from creatures import SheepSkin, WolfSkin

NORMAL, REWARD, WATCH_ADS = 1, 2, 3

# id, name, enName, wool, accent, type, price, face, extra
SHEEP = [
    (1, "经典", "Classic", (246, 244, 238), (58, 50, 66), NORMAL, 0, (58, 50, 66), None),
    (2, "可可", "Cocoa", (190, 138, 96), (104, 66, 44), NORMAL, 200, (92, 60, 44), "cocoa"),
    (3, "玫瑰", "Rosy", (250, 188, 208), (222, 58, 118), NORMAL, 300, (72, 50, 66), "bow"),
    (4, "向日葵", "Sunny", (255, 216, 96), (240, 124, 34), REWARD, 500, (80, 58, 50), "flower"),
    (5, "冬日", "Winter", (240, 242, 248), (214, 46, 56), NORMAL, 400, (58, 50, 66), "scarf_beanie"),
    (6, "午夜", "Midnight", (74, 74, 100), (250, 206, 72), WATCH_ADS, 600, (30, 28, 40), "bell"),
    (7, "晴空", "Sky", (150, 202, 246), (40, 88, 184), NORMAL, 500, (50, 56, 84), "cap"),
    (8, "薰衣草", "Lavender", (204, 176, 238), (124, 76, 186), REWARD, 800, (70, 50, 90), "spots"),
    (9, "斑点", "Dalmatian", (252, 252, 250), (38, 38, 46), NORMAL, 700, (38, 38, 46), "spots"),
    (10, "派对", "Party", (255, 204, 164), (236, 70, 88), WATCH_ADS, 600, (88, 56, 50), "party"),
    (11, "皇家", "Royal", (255, 246, 220), (246, 186, 36), REWARD, 1000, (64, 46, 60), "crown"),
    (12, "星河", "Galaxy", (92, 72, 168), (255, 232, 120), NORMAL, 1200, (36, 30, 64), "stars"),
]

# id, name, enName, fur, accent, type, price, extra, belly
WOLVES = [
    (1, "灰狼", "Grey", (138, 144, 156), (226, 228, 232), NORMAL, 0, None, None),
    (2, "林狼", "Timber", (150, 106, 70), (236, 212, 172), NORMAL, 200, None, (222, 196, 156)),
    (3, "雪狼", "Arctic", (230, 236, 244), (120, 176, 228), NORMAL, 300, "arctic", (255, 255, 255)),
    (4, "暗影", "Shadow", (62, 62, 76), (222, 44, 50), REWARD, 500, "bandana", (112, 112, 128)),
    (5, "赤狐", "Fox", (226, 112, 46), (252, 244, 232), NORMAL, 400, None, (252, 236, 218)),
    (6, "海盗", "Pirate", (108, 122, 146), (40, 38, 48), WATCH_ADS, 600, "pirate", None),
    (7, "维京", "Viking", (188, 156, 116), (186, 194, 206), NORMAL, 600, "viking", None),
    (8, "朋克", "Punk", (128, 82, 172), (255, 62, 150), REWARD, 800, "mohawk", None),
    (9, "猛虎", "Tiger", (244, 158, 52), (46, 34, 34), NORMAL, 700, "tiger", (255, 236, 206)),
    (10, "冰霜", "Frost", (116, 170, 222), (244, 252, 255), WATCH_ADS, 800, "frost", (214, 236, 252)),
    (11, "狼王", "King", (168, 146, 128), (250, 196, 40), REWARD, 1000, "crown", None),
    (12, "赛博", "Cyber", (44, 100, 114), (86, 246, 222), NORMAL, 1200, "cyber", (90, 150, 164)),
]


def sheep_skin(row):
    return SheepSkin(row[3], row[4], face=row[7], extra=row[8])


def wolf_skin(row):
    return WolfSkin(row[3], row[4], extra=row[7], belly=row[8])


def _c(t):
    return "#".join(str(v) for v in t)


def sheep_table():
    return [{"id": r[0], "image": f"skin_{r[0]}", "price": r[6], "type": r[5], "name": r[1],
             "enName": r[2], "itemType": 2, "tailColor": _c(r[4]), "color": _c(r[3])} for r in SHEEP]


def wolf_table():
    return [{"id": r[0], "image": f"wolf_skin_{r[0]}", "price": r[6], "type": r[5], "name": r[1],
             "enName": r[2], "itemType": 3, "tailColor": _c(r[4]), "color": _c(r[3])} for r in WOLVES]
