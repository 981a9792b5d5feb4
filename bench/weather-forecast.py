#!/usr/bin/env python3
"""Writes a settings file of a settled user with a stored forecast, so the weather page shows
a chosen sky at once (the refresh that follows fails without a network and keeps it).

  bench/weather-forecast.py CODE DAY SETTINGS.json
    CODE  the forecast service's weather code of now: 0 clear, 2 partly cloudy, 3 cloudy,
          45 fog, 53 drizzle, 63 rain, 73 snow, 95 thunderstorm
    DAY   1 for day, 0 for night
"""

import json
import sys
import time

REFERENCE = 978307200  # 1 January 2001, UTC: the stored dates count from there


def main():
    code, day, out = int(sys.argv[1]), sys.argv[2] == "1", sys.argv[3]
    now = time.time()
    hour = int(now // 3600) * 3600
    midnight = int(now // 86400) * 86400
    hours = [{"date": hour + 3600 * i - REFERENCE, "temperature": 14 + 4 * ((i % 12) / 12), "code": code,
              "isDay": day, "precipitationChance": 10 * (i % 8)} for i in range(48)]
    days = [{"date": midnight + 86400 * i - REFERENCE, "code": code, "high": 18 + i % 3, "low": 9 - i % 2,
             "precipitationChance": 20 + 10 * (i % 4), "uvMax": 4, "sunrise": midnight + 86400 * i + 7 * 3600 - REFERENCE,
             "sunset": midnight + 86400 * i + 19 * 3600 - REFERENCE} for i in range(7)]
    snapshot = {"place": {"name": "Lisbon", "detail": "Portugal", "latitude": 38.72, "longitude": -9.14,
                          "isCurrent": False},
                "fetchedAt": now - 3 * 3600 - REFERENCE, "timeZoneID": "UTC",
                "current": {"temperature": 16.4, "feelsLike": 15.1, "humidity": 71, "windSpeed": 14,
                            "windDirection": 250, "uvIndex": 3, "code": code, "isDay": day},
                "hours": hours, "days": days}
    settings = {"version": 1, "values": {
        "firstLaunch": {"bool": False},
        "weatherSnapshot.v1": {"data": __import__("base64").b64encode(
            json.dumps(snapshot, separators=(",", ":")).encode()).decode()}}}
    with open(out, "w") as f:
        json.dump(settings, f)


if __name__ == "__main__":
    main()
