# Writes the address CSV of the zpa-daten benches to the file named first: 32 765 rows,
# a full address file, with umlauts and the section sign in every row.
import csv
import sys

with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Anrede", "Vorname", "Name", "Zusatz", "Straße", "Land", "PLZ", "Ort", "Briefanrede",
                "Telefon", "Bemerkung 1", "Bemerkung 2"])
    for i in range(32765):
        w.writerow(["Herrn", f"Jürgen {i}", f"Müller {i % 97}", "z. Hd. Buchhaltung",
                    f"Hauptstraße {i % 300}", "D", f"{1000 + i % 9000}", "Großstadt",
                    "Sehr geehrter Herr Müller-Lüdenscheidt,", "0123/45 67 89",
                    "Stammkunde, zahlt pünktlich", "§ 5 der AGB gilt"])
